#include "pages/charm_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "store/match_database.h"
#include "widgets/qt_text.h"

namespace vexa {

CharmForm::CharmForm(CMatchDatabase& db, const QString& caption, const QString& confirmText,
                     QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(caption);
  const GameCatalogue& catalogue = db.Catalogue();
  grade_ = new QComboBox(this);
  grade_->setObjectName(QStringLiteral("grade"));
  for (const CharmGrade& grade : catalogue.CharmGrades()) grade_->addItem(FromLocal(grade.Name));
  skill1_ = new QComboBox(this);
  skill1_->setObjectName(QStringLiteral("skill1"));
  skill2_ = new QComboBox(this);
  skill2_->setObjectName(QStringLiteral("skill2"));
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
  // Without a skill system a charm has no points there.
  for (auto [skill, points] : {std::pair{skill1_, points1_}, std::pair{skill2_, points2_}}) {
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
  for (QPushButton* button : {confirm_, cancel_}) button->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(confirm_);
  buttons->addWidget(cancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

CharmForm::Texts CharmForm::Entered() const {
  return {ToLocalText(name_->text()),    ToLocalText(grade_->currentText()),
          ToLocalText(slots_->text()),   ToLocalText(skill1_->currentText()),
          ToLocalText(points1_->text()), ToLocalText(skill2_->currentText()),
          ToLocalText(points2_->text())};
}

}  // namespace vexa
