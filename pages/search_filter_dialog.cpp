/*
 * Lets the player edit the skills a build must not activate and the least defence and resistances.
 * Typing in the finder runs ShowMatches, which lists candidates; AddMatch takes the chosen one and
 * AddSkill checks it and stores it. avoidedNames_ and the avoided_ list hold the same skills row
 * by row, so whatever changes one must change the other at the same row. The filters passed in are
 * copied into the controls and never written back: a caller reads Filters() once the dialog is
 * accepted.
 */
#include "pages/search_filter_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "store/catalogue.h"
#include "store/match_database.h"
#include "views/skill_finder.h"
#include "widgets/named.h"
#include "widgets/qt_text.h"

namespace vexa {
namespace {

// Indexed like MinResistance and ResistanceLabel, so the order here must stay the same as theirs.
constexpr const char* kResistanceBoxes[kResistanceCount] = {"minFire", "minWater", "minIce",
                                                            "minThunder", "minDragon"};

// The finder's list shows this many skills at most: the best answers come first.
constexpr int kShownMatches = 40;

QSpinBox* FloorBox(QWidget* parent, const char* name, int none, int most, int value) {
  auto* box = Named(new QSpinBox(parent), name);
  box->setRange(none, most);
  box->setSpecialValueText(QStringLiteral("不限"));
  // The lowest value means no floor, so a real floor is clamped to start one above it. For a
  // resistance with none = -100, a stored -100 becomes -99 and remains a floor; for defence with
  // none = -1, a floor of 0 stays 0.
  box->setValue(value == ResultFilters::kNoFloor ? none : std::clamp(value, none + 1, most));
  return box;
}

// The reverse of FloorBox: a defence box at -1 gives kNoFloor, and one at 0 gives a floor of 0.
int FloorOf(const QSpinBox* box) {
  return box->value() == box->minimum() ? ResultFilters::kNoFloor : box->value();
}

}  // namespace

SearchFilterDialog::SearchFilterDialog(CMatchDatabase& db, const ResultFilters& filters,
                                       QWidget* parent)
    : QDialog(parent), db_(db), avoidNegative_(filters.AvoidNegative) {
  setObjectName(QStringLiteral("searchFilters"));
  setWindowTitle(QStringLiteral("更多条件"));
  auto* layout = new QVBoxLayout(this);

  auto* avoidGroup = new QGroupBox(QStringLiteral("不要发动的技能"), this);
  auto* avoidLayout = new QVBoxLayout(avoidGroup);
  finder_ = Named(new QLineEdit(avoidGroup), "avoidFinder");
  finder_->setPlaceholderText(QStringLiteral("输入拼音首字母或技能名，回车添加"));
  matches_ = Named(new QListWidget(avoidGroup), "avoidMatches");
  matches_->setMaximumHeight(120);
  auto* add = Named(new QPushButton(QStringLiteral("添加"), avoidGroup), "addAvoid");
  auto* findRow = new QHBoxLayout;
  findRow->addWidget(finder_, 1);
  findRow->addWidget(add);
  avoidLayout->addLayout(findRow);
  avoidLayout->addWidget(matches_);
  avoided_ = Named(new QListWidget(avoidGroup), "avoidList");
  avoided_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  avoided_->setMaximumHeight(100);
  auto* remove = Named(new QPushButton(QStringLiteral("删除"), avoidGroup), "removeAvoid");
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(avoided_, 1);
  listRow->addWidget(remove, 0, Qt::AlignTop);
  avoidLayout->addLayout(listRow);
  layout->addWidget(avoidGroup);

  auto* floorGroup = new QGroupBox(QStringLiteral("最低值（低于它的配装不列出）"), this);
  auto* floors = new QFormLayout(floorGroup);
  minDefence_ = FloorBox(floorGroup, "minDefence", kNoDefenceFloor, 9999, filters.MinDefence);
  floors->addRow(QStringLiteral("初始防御"), minDefence_);
  for (int r = 0; r < kResistanceCount; ++r) {
    minResistance_[r] = FloorBox(floorGroup, kResistanceBoxes[r], kNoResistanceFloor, 100,
                                 filters.MinResistance[r]);
    floors->addRow(FromLocal(ResistanceLabel(r)) + QStringLiteral("耐性"), minResistance_[r]);
  }
  layout->addWidget(floorGroup);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  // The reset role neither accepts nor rejects, so the dialog stays open after clearing.
  auto* clear = Named(buttons->addButton(QStringLiteral("全部清除"), QDialogButtonBox::ResetRole),
                      "clearFilters");
  layout->addWidget(buttons);
  // Enter in the finder adds a skill; it must not close the dialog.
  for (QPushButton* button : buttons->findChildren<QPushButton*>()) button->setAutoDefault(false);
  // These two belong to the group box, not to the button box, so the loop above does not reach
  // them; in a dialog a push button is an auto-default one unless told otherwise.
  add->setAutoDefault(false);
  remove->setAutoDefault(false);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // textEdited reports the player's typing but not clear(), so emptying the finder in AddMatch
  // does not come back here.
  connect(finder_, &QLineEdit::textEdited, this, &SearchFilterDialog::ShowMatches);
  finder_->installEventFilter(this);
  connect(add, &QPushButton::clicked, this, &SearchFilterDialog::AddMatch);
  connect(matches_, &QListWidget::itemActivated, this, &SearchFilterDialog::AddMatch);
  connect(remove, &QPushButton::clicked, this, [this] {
    // From the bottom up, so that a removal does not shift the rows still to be looked at: with
    // rows 1 and 3 selected, 3 goes first and 1 is still row 1.
    for (int row = avoided_->count() - 1; row >= 0; --row) {
      if (!avoided_->item(row)->isSelected()) continue;
      // takeItem hands the item over to the caller, who must delete it.
      delete avoided_->takeItem(row);
      avoidedNames_.erase(avoidedNames_.begin() + row);
    }
  });
  connect(clear, &QPushButton::clicked, this, [this] {
    avoided_->clear();
    avoidedNames_.clear();
    minDefence_->setValue(minDefence_->minimum());
    for (QSpinBox* box : minResistance_) box->setValue(box->minimum());
  });

  // Comes last because AddSkill needs the list to exist. A name the catalogue does not know is
  // dropped here, so Filters() will not return it.
  for (const std::string& name : filters.AvoidSkillNames) AddSkill(name);
}

bool SearchFilterDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != finder_ || event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Enter adds the chosen skill (and never closes the dialog); Up and Down choose another.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    AddMatch();
    return true;
  }
  if ((key == Qt::Key_Up || key == Qt::Key_Down) && matches_->count() > 0) {
    // With no current row (-1), Down gives 0 and Up gives -2, which the clamp turns into 0; at
    // either end the choice stays where it is.
    const int row = matches_->currentRow() + (key == Qt::Key_Up ? -1 : 1);
    matches_->setCurrentRow(std::clamp(row, 0, matches_->count() - 1));
    return true;
  }
  return false;
}

void SearchFilterDialog::ShowMatches(const QString& typed) {
  matches_->clear();
  const std::string text = ToLocalText(typed.trimmed());
  if (text.empty()) return;
  int shown = 0;
  for (const Skill* skill : FindSkillsTyped(db_, text)) {
    // The count is compared before it grows, so forty skills are added and the forty-first ends
    // the loop.
    if (shown++ == kShownMatches) break;
    auto* item = new QListWidgetItem(FromLocal(skill->Name), matches_);
    // Keeps the name's own bytes, so that AddSkill looks up exactly the catalogue's name and not
    // one converted back from the display text.
    item->setData(Qt::UserRole, QByteArray::fromStdString(skill->Name));
  }
  if (matches_->count() == 0) {
    auto* none = new QListWidgetItem(QStringLiteral("没有匹配的技能"), matches_);
    none->setFlags(Qt::NoItemFlags);
  } else {
    matches_->setCurrentRow(0);
  }
}

void SearchFilterDialog::AddMatch() {
  QListWidgetItem* item = matches_->currentItem();
  if (!item && matches_->count() > 0) item = matches_->item(0);
  // The line saying that nothing matches has no flags, so it is turned away here.
  if (!item || !(item->flags() & Qt::ItemIsEnabled)) return;
  AddSkill(item->data(Qt::UserRole).toByteArray().toStdString());
  finder_->clear();
  // Clearing the finder by code does not run ShowMatches, so the old matches must be removed
  // separately.
  matches_->clear();
  finder_->setFocus();
}

void SearchFilterDialog::AddSkill(const std::string& name) {
  if (!db_.Catalogue().FindSkill(name)) return;
  if (std::find(avoidedNames_.begin(), avoidedNames_.end(), name) != avoidedNames_.end()) return;
  avoidedNames_.push_back(name);
  avoided_->addItem(FromLocal(name));
}

ResultFilters SearchFilterDialog::Filters() const {
  ResultFilters filters;
  // Not editable in this dialog; handed back as it came in, even after everything was cleared.
  filters.AvoidNegative = avoidNegative_;
  filters.AvoidSkillNames = avoidedNames_;
  filters.MinDefence = FloorOf(minDefence_);
  for (int r = 0; r < kResistanceCount; ++r) filters.MinResistance[r] = FloorOf(minResistance_[r]);
  return filters;
}

}  // namespace vexa
