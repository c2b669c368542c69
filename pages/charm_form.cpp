/*
 * Builds the input widgets of a charm dialog, fills them from the catalogue and watches the
 * entered values for a match with an owned charm. A derived dialog supplies the owned charms
 * through ReadOwnedCharms or SetOwnedCharms; both end in ShowEqualCharm, which also runs after
 * each change of grade, slots, skill or points. Entered turns the widgets' contents into store
 * texts. The confirm button is left unconnected here, so the derived dialog has to give it its
 * action.
 */
#include "pages/charm_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "store/charm_rules.h"
#include "store/match_database.h"
#include "views/charm_storage.h"
#include "widgets/qt_text.h"

namespace vexa {

CharmForm::CharmForm(CMatchDatabase& db, const QString& caption, const QString& confirmText,
                     QWidget* parent)
    : QDialog(parent), db_(db) {
  setWindowTitle(caption);
  const GameCatalogue& catalogue = db.Catalogue();
  grade_ = new QComboBox(this);
  grade_->setObjectName(QStringLiteral("grade"));
  for (const CharmGrade& grade : catalogue.CharmGrades()) grade_->addItem(FromLocal(grade.Name));
  skill1_ = new QComboBox(this);
  skill1_->setObjectName(QStringLiteral("skill1"));
  skill2_ = new QComboBox(this);
  skill2_->setObjectName(QStringLiteral("skill2"));
  // "无" takes index 0, so the system at position n of the catalogue sits at index n + 1, and both
  // lists start without a skill.
  for (QComboBox* skill : {skill1_, skill2_}) {
    skill->addItem(QStringLiteral("无"));
    for (const SkillSystem& system : catalogue.SkillSystems()) {
      skill->addItem(FromLocal(system.Name));
    }
    skill->setMaxVisibleItems(20);
  }
  auto line = [this](const char* objectName) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(objectName));
    return edit;
  };
  slots_ = line("slots");
  points1_ = line("points1");
  points2_ = line("points2");
  name_ = line("name");
  name_->setMaxLength(static_cast<int>(kMostCharmNameCharacters));
  // Without a skill system a charm has no points there.
  for (auto [skill, points] : {std::pair{skill1_, points1_}, std::pair{skill2_, points2_}}) {
    // Index 0 is "无"; choosing another skill leaves the points as they are.
    connect(skill, &QComboBox::currentIndexChanged, points, [points = points](int index) {
      if (index == 0) points->setText(QStringLiteral("0"));
    });
  }

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("守护石名称："), grade_);
  form->addRow(QStringLiteral("孔容量："), slots_);
  form->addRow(QStringLiteral("技能1："), skill1_);
  form->addRow(QStringLiteral("值1"), points1_);
  form->addRow(QStringLiteral("技能2："), skill2_);
  form->addRow(QStringLiteral("值2"), points2_);
  form->addRow(QStringLiteral("自定义名称："), name_);

  confirm_ = new QPushButton(confirmText, this);
  confirm_->setObjectName(QStringLiteral("confirm"));
  cancel_ = new QPushButton(QStringLiteral("取消"), this);
  cancel_->setObjectName(QStringLiteral("cancel"));
  // With autoDefault on, QDialog would let Enter in a text box press one of these buttons.
  for (QPushButton* button : {confirm_, cancel_}) button->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(confirm_);
  buttons->addWidget(cancel_);

  equal_ = new QLabel(this);
  equal_->setObjectName(QStringLiteral("sameCharm"));
  equal_->setWordWrap(true);
  equal_->hide();
  // Connected only now: filling an empty combo box already changes its index, and ShowEqualCharm
  // needs all the boxes and equal_ to exist. The name box is left out, since the name does not
  // count in the comparison.
  for (QComboBox* box : {grade_, skill1_, skill2_}) {
    connect(box, &QComboBox::currentIndexChanged, this, &CharmForm::ShowEqualCharm);
  }
  for (QLineEdit* edit : {slots_, points1_, points2_}) {
    connect(edit, &QLineEdit::textChanged, this, &CharmForm::ShowEqualCharm);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(equal_);
  layout->addLayout(buttons);
}

void CharmForm::ReadOwnedCharms(int exceptId) {
  std::vector<StoredCharm> owned;
  db_.ReadCharms(owned);  // a failed read has reported itself and leaves nothing to compare
  SetOwnedCharms(std::move(owned), exceptId);
}

void CharmForm::SetOwnedCharms(std::vector<StoredCharm> owned, int exceptId) {
  // Both fields are set before the comparison reads them, and the note is brought up to date
  // without waiting for an edit.
  owned_ = std::move(owned);
  exceptId_ = exceptId;
  ShowEqualCharm();
}

void CharmForm::ShowEqualCharm() {
  const Texts texts = Entered();
  const StoredCharm* equal = FindEqualCharm(db_.Catalogue(),
                                            {texts.Name, texts.Grade, texts.Slots, texts.Skill1,
                                             texts.Points1, texts.Skill2, texts.Points2},
                                            owned_, exceptId_);
  equal_->setVisible(equal != nullptr);
  if (equal) {
    equal_->setText(QStringLiteral("仓库里已经有一个一样的守护石：%1").arg(FromLocal(equal->Name)));
  }
}

// The values match the fields of Texts by position alone, and all seven are strings, so a swapped
// pair would still compile and pass, say, points as slots.
CharmForm::Texts CharmForm::Entered() const {
  return {ToLocalText(name_->text()),    ToLocalText(grade_->currentText()),
          ToLocalText(slots_->text()),   ToLocalText(skill1_->currentText()),
          ToLocalText(points1_->text()), ToLocalText(skill2_->currentText()),
          ToLocalText(points2_->text())};
}

}  // namespace vexa
