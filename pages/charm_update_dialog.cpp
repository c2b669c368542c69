/*
 * Fills the shared charm form from one stored charm and writes the edited texts back under the
 * same ID. One read of the charm rows serves both the filling of the fields and the note about
 * equal charms.
 */
#include "pages/charm_update_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "pages/quick_jump.h"
#include "store/match_database.h"
#include "store/report.h"
#include "views/charm_storage.h"
#include "widgets/qt_text.h"

namespace vexa {

CDefStoneUpdateDlg::CDefStoneUpdateDlg(CMatchDatabase& db, int charmId, QWidget* parent)
    : CharmForm(db, QStringLiteral("修改守护石"), QStringLiteral("修改"), parent),
      db_(db),
      charmId_(charmId) {
  setObjectName(QStringLiteral("charmUpdateDialog"));
  connect(confirm_, &QPushButton::clicked, this, &CDefStoneUpdateDlg::Update);
  std::vector<CharmRow> rows;
  ReadCharmRows(db_, rows);
  for (const CharmRow& row : rows) {
    const StoredCharm& charm = row.Charm;
    if (charm.Id != charmId_) continue;
    const GameCatalogue& catalogue = db_.Catalogue();
    // The stored charm holds its grade and skills as ID texts while the lists show names, so the
    // catalogue translates first. An ID it does not know leaves that list at its starting entry.
    if (const CharmGrade* grade = catalogue.FindCharmGradeByIdText(charm.Stone.StoneLevel)) {
      SelectItemStartingWith(grade_, FromLocal(grade->Name));
    }
    for (auto [box, idText] :
         {std::pair{skill1_, &charm.Skill1Text}, std::pair{skill2_, &charm.Skill2Text}}) {
      if (const SkillSystem* system = catalogue.FindSkillSystemByIdText(*idText)) {
        SelectItemStartingWith(box, FromLocal(system->Name));
      }
    }
    slots_->setText(QString::fromStdString(charm.SlotText));
    points1_->setText(QString::fromStdString(charm.Points1Text));
    points2_->setText(QString::fromStdString(charm.Points2Text));
    name_->setText(FromLocal(charm.Name));
    break;
  }
  std::vector<StoredCharm> owned;
  // Moves the charms out of rows, so it must stay behind the loop that fills the fields from them.
  for (CharmRow& row : rows) owned.push_back(std::move(row.Charm));
  SetOwnedCharms(std::move(owned), charmId_);
}

// The store answers 0 for success. The dialog closes on any answer, and the charm page reloads its
// list after it.
void CDefStoneUpdateDlg::Update() {
  const Texts texts = Entered();
  // The store reports its own failures; success alone is announced.
  if (db_.UpdateDefStone(charmId_, texts.Name, texts.Grade, texts.Slots, texts.Skill1,
                         texts.Points1, texts.Skill2, texts.Points2) == 0) {
    ReportMessage(ToLocalText(QStringLiteral("修改成功")));
  }
  accept();
}

}  // namespace vexa
