// The six skill pickers of the matching page with what makes them quick to use: typed initials
// jump to a skill (QuickJump), and the finder lists every skill that answers to what was typed.
// Object names skillPicker1..6.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/match_condition.h"
#include "pages/quick_jump.h"

class QBoxLayout;
class QComboBox;
class QKeyEvent;
class QWidget;

namespace vexa {

class CMatchDatabase;
class SkillFinderPopup;

constexpr int kSkillPickerCount = kMaxPickedSkills;

class SkillPickers : public QObject {
  Q_OBJECT
 public:
  // Adds the pickers to `into`, owned by `owner`; `keyFilter` sees the keys typed in their lists.
  SkillPickers(CMatchDatabase& db, QWidget* owner, QBoxLayout* into, QObject* keyFilter);

  // The picked skills (GBK names, exactly as stored) in picker order.
  std::vector<std::string> Chosen() const;
  // The skill goes into the first picker that holds none, unless a picker holds it already;
  // false when every picker holds another (the player is told) or the name is not listed.
  bool PutInFirstEmpty(const std::string& skillName);
  void Reset();

  QComboBox* First() const { return pickers_[0]; }
  // The picker of `object` (a picker or its list), or -1.
  int PickerOf(const QObject* object) const;
  // A key pressed in `picker` (its box or its list, `watched`): Enter keeps the skill chosen
  // there, a letter opens the finder. True when the key is taken.
  bool HandleKey(int picker, QObject* watched, const QKeyEvent& key);

  // Replaces the clock of the quick jump (milliseconds).
  void SetClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

 private:
  // The picker items of the skills that answer to `typed`, the quick jump's answer first.
  std::vector<int> MatchingSkills(const QString& typed) const;

  CMatchDatabase& db_;
  std::array<QComboBox*, kSkillPickerCount> pickers_{};
  std::array<QuickJump, kSkillPickerCount> quickJumps_;
  SkillFinderPopup* finder_ = nullptr;
  std::function<qint64()> clock_;
};

}  // namespace vexa
