/*
 * Starts a background search for charms as soon as the dialog is constructed and fills the list
 * when the outcome arrives; until then the list is empty and the add button disabled. listed_
 * mirrors the list widget row for row, with a placeholder of -1 slots for each slot count without
 * a charm, so a row number leads straight to its charm. AddSelected turns that charm into store
 * texts and leaves the dialog open for another.
 */
#include "pages/charm_needed_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/catalogue.h"
#include "store/match_database.h"
#include "store/report.h"
#include "views/charm_text.h"
#include "widgets/named.h"
#include "widgets/qt_text.h"

namespace vexa {

CCharmNeededDlg::CCharmNeededDlg(CMatchDatabase& db, const SkillPointTables& tables,
                                 SearchInputs inputs, QWidget* parent)
    : QDialog(parent), db_(db), tables_(tables), inputs_(std::move(inputs)), job_(this) {
  setWindowTitle(QStringLiteral("需要什么样的护石"));
  auto* layout = new QVBoxLayout(this);
  state_ =
      Named(new QLabel(QStringLiteral("正在查找能让这些条件找到配装的护石…"), this), "neededState");
  state_->setWordWrap(true);
  layout->addWidget(state_);
  list_ = Named(new QListWidget(this), "neededCharms");
  list_->setMinimumSize(320, 240);
  layout->addWidget(list_, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("等级："), this));
  grade_ = Named(new QComboBox(this), "neededGrade");
  for (const CharmGrade& grade : db.Catalogue().CharmGrades()) {
    // The item data holds the grade's name in its original bytes, which AddSelected passes on
    // without converting the shown text.
    grade_->addItem(FromLocal(grade.Name), QByteArray::fromStdString(grade.Name));
  }
  row->addWidget(grade_, 1);
  add_ = Named(new QPushButton(QStringLiteral("添加到守护石仓库"), this), "addNeeded");
  add_->setAutoDefault(false);
  add_->setEnabled(false);
  row->addWidget(add_);
  layout->addLayout(row);
  connect(add_, &QPushButton::clicked, this, &CCharmNeededDlg::AddSelected);
  // The bounds are checked because Show changes the list and listed_ one after the other; the slot
  // check keeps placeholders from enabling the button.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int current) {
    add_->setEnabled(current >= 0 && static_cast<size_t>(current) < listed_.size() &&
                     listed_[current].Slots >= 0 && grade_->count() > 0);
  });

  // The search reads tables_ and inputs_ through this dialog while it runs, so neither may change
  // after this point.
  job_.Start<CharmNeededOutcome>(
      [this](const std::atomic<bool>& cancelled) {
        return FindNeededCharms(db_.Catalogue(), tables_, inputs_, cancelled);
      },
      [this](CharmNeededOutcome outcome) { Show(outcome); });
}

CCharmNeededDlg::~CCharmNeededDlg() = default;

void CCharmNeededDlg::Show(const CharmNeededOutcome& outcome) {
  listed_.clear();
  list_->clear();
  int holesWithout = 0;
  for (int holes = 0; holes <= kMaxSlots; ++holes) {
    const std::vector<NeededCharm>& charms = outcome.BySlots[holes];
    if (charms.empty()) {
      auto* none =
          new QListWidgetItem(QStringLiteral("%1孔：没有能找到配装的护石").arg(holes), list_);
      none->setFlags(Qt::NoItemFlags);
      listed_.push_back({-1, {}});  // keeps rows and charms in step
      ++holesWithout;
    }
    for (const NeededCharm& charm : charms) {
      list_->addItem(FromLocal(NeededCharmText(db_.Catalogue(), charm)));
      listed_.push_back(charm);
    }
  }
  // Slot counts run from 0 to kMaxSlots inclusive: were it 3, four empty counts would mean no
  // charm at all.
  state_->setText(holesWithout == kMaxSlots + 1
                      ? QStringLiteral("没有哪种护石能让这些条件找到配装")
                      : QStringLiteral("这些护石（每种孔数最多5个，点数少的在前）能让这些条件"
                                       "找到配装；选一个可以加入守护石仓库"));
}

void CCharmNeededDlg::AddSelected() {
  const int row = list_->currentRow();
  // AddSelected is public, so it repeats the button's conditions.
  if (row < 0 || static_cast<size_t>(row) >= listed_.size() || listed_[row].Slots < 0) return;
  if (grade_->count() == 0) return;
  const NeededCharm& charm = listed_[row];
  const std::string none = ToLocalText(QStringLiteral("无"));
  // A skill place left unused goes to the store as "无" with 0 points; a charm with one skill of 5
  // points gives "5" and "0".
  std::string names[2] = {none, none};
  std::string points[2] = {"0", "0"};
  for (size_t s = 0; s < charm.Skills.size() && s < 2; ++s) {
    if (const SkillSystem* system = db_.Catalogue().FindSkillSystem(charm.Skills[s].System)) {
      names[s] = system->Name;
    }
    points[s] = std::to_string(charm.Skills[s].Points);
  }
  const std::string grade = grade_->currentData().toByteArray().toStdString();
  // Zero means the charm was stored; for other results nothing is said here.
  if (db_.AddDefStone(ToLocalText(QStringLiteral("需要的护石")), grade, std::to_string(charm.Slots),
                      names[0], points[0], names[1], points[1]) == 0) {
    ReportMessage(ToLocalText(QStringLiteral("已加入守护石仓库")));
  }
}

}  // namespace vexa
