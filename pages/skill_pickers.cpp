#include "pages/skill_pickers.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>

#include "pages/skill_finder_popup.h"
#include "store/match_database.h"
#include "store/report.h"
#include "views/skill_finder.h"
#include "widgets/qt_text.h"

namespace vexa {
// Item 0 asks for a choice, then every skill in KeyWord order. The GBK name travels with each
// item, so the search gets the name exactly as stored.
SkillPickers::SkillPickers(CMatchDatabase& db, QWidget* owner, QBoxLayout* into, QObject* keyFilter)
    : QObject(owner), db_(db), clock_(SteadyMilliseconds) {
  for (int i = 0; i < kSkillPickerCount; ++i) {
    auto* picker = new QComboBox(owner);
    picker->setObjectName(QStringLiteral("skillPicker%1").arg(i + 1));
    picker->addItem(QStringLiteral("选择需要的技能"));
    for (const Skill& skill : db_.Catalogue().Skills()) {
      picker->addItem(FromLocal(skill.Name), QByteArray::fromStdString(skill.Name));
    }
    picker->setMaxVisibleItems(20);
    picker->view()->installEventFilter(keyFilter);
    into->addWidget(picker);
    pickers_[i] = picker;
  }
  finder_ =
      new SkillFinderPopup([this](const QString& typed) { return MatchingSkills(typed); }, owner);
  // What was typed in the finder's own box counts as the picker's letters.
  connect(finder_, &SkillFinderPopup::Closed, this, [this](QComboBox* box) {
    const int picker = PickerOf(box);
    if (picker >= 0) quickJumps_[picker].Set(finder_->Typed(), clock_());
  });
}

std::vector<std::string> SkillPickers::Chosen() const {
  std::vector<std::string> names;
  for (const QComboBox* picker : pickers_) {
    if (picker->currentIndex() <= 0) continue;
    names.push_back(picker->currentData().toByteArray().toStdString());
  }
  return names;
}

bool SkillPickers::PutInFirstEmpty(const std::string& skillName) {
  // A second double-click on the same skill must not fill a second picker with it.
  const QByteArray wanted = QByteArray::fromStdString(skillName);
  for (const QComboBox* picker : pickers_) {
    if (picker->currentIndex() > 0 && picker->currentData().toByteArray() == wanted) return true;
  }
  for (QComboBox* picker : pickers_) {
    if (picker->currentIndex() > 0) continue;
    const int item = picker->findData(wanted);
    if (item <= 0) return false;
    picker->setCurrentIndex(item);
    return true;
  }
  ReportMessage(ToLocalText(QStringLiteral("六个技能栏都已选了技能，请先清空一个再追加")));
  return false;
}

void SkillPickers::Reset() {
  for (QComboBox* picker : pickers_) picker->setCurrentIndex(0);
}

int SkillPickers::PickerOf(const QObject* object) const {
  for (int i = 0; i < kSkillPickerCount; ++i) {
    if (object == pickers_[i] || object == pickers_[i]->view()) return i;
  }
  return -1;
}

bool SkillPickers::HandleKey(int picker, QObject* watched, const QKeyEvent& key) {
  QComboBox* box = pickers_.at(picker);
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
    // Enter closes the list (or the finder) keeping the skill selected there.
    if (finder_->Picker() == box) finder_->Choose();
    CloseListKeepingChoice(box, watched);
    return true;
  }
  const QChar letter = TypedInitial(key);
  if (letter.isNull()) return false;
  box->hidePopup();
  finder_->Show(box, quickJumps_[picker].Gather(letter, clock_()));
  return true;  // the letter is taken: the list's own first-letter choice does not happen
}

std::vector<int> SkillPickers::MatchingSkills(const QString& typed) const {
  const GameCatalogue& catalogue = db_.Catalogue();
  std::vector<int> items;
  for (const Skill* skill : FindSkillsTyped(db_, ToLocalText(typed))) {
    // Item 0 asks for a choice; the skills follow in the catalogue's order.
    items.push_back(1 + static_cast<int>(skill - catalogue.Skills().data()));
  }
  return items;
}

}  // namespace vexa
