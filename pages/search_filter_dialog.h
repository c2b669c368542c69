// The further conditions of a search, beside the options column: skills a listed build must not
// activate, found as the pickers find them (pinyin initials or Chinese), and the least defence
// and resistances. Object names: searchFilters (the dialog), avoidFinder, avoidMatches, avoidList,
// addAvoid, removeAvoid, minDefence, minFire, minWater, minIce, minThunder, minDragon,
// clearFilters.
#pragma once

#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "engine/match_condition.h"

class QLineEdit;
class QListWidget;
class QSpinBox;

namespace vexa {

class CMatchDatabase;

class SearchFilterDialog : public QDialog {
  Q_OBJECT
 public:
  // Shows `filters`; "不要负面技能" stays in the options column and passes through unchanged.
  SearchFilterDialog(CMatchDatabase& db, const ResultFilters& filters, QWidget* parent);

  // What the dialog states now.
  ResultFilters Filters() const;

  // The least value a floor's box takes; it shows "不限" (no floor).
  static constexpr int kNoDefenceFloor = -1;
  static constexpr int kNoResistanceFloor = -100;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowMatches(const QString& typed);
  // Adds the skill of the finder's current match (or its first) to the list, once.
  void AddMatch();
  void AddSkill(const std::string& name);

  CMatchDatabase& db_;
  bool avoidNegative_;
  QLineEdit* finder_ = nullptr;
  QListWidget* matches_ = nullptr;
  QListWidget* avoided_ = nullptr;
  std::vector<std::string> avoidedNames_;  // GBK, in the list's order
  QSpinBox* minDefence_ = nullptr;
  std::array<QSpinBox*, kResistanceCount> minResistance_{};
};

}  // namespace vexa
