// The left column of the matching page: what to search for and how, and the buttons that start,
// stop and reset it, above the article view. Object names: skillPicker1..6, weaponSlots, rarity,
// blade, gunner, male, female, useCharm, excludeArena, charmLink, listNotice, noNegative,
// moreFilters, searchKind, extraSkills, search, stop, reset,
// article.
#pragma once

#include <QGroupBox>
#include <functional>
#include <memory>
#include <string>

#include "engine/match_condition.h"
#include "engine/match_engine.h"
#include "pages/skill_pickers.h"
#include "transfer/search_request.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

namespace vexa {

class CExplorer1;
class CHyperLink;
class CMatchDatabase;

class SearchOptionsPanel : public QGroupBox {
  Q_OBJECT
 public:
  // `keyFilter` sees the keys typed in the skill pickers' lists.
  SearchOptionsPanel(CMatchDatabase& db, QObject* keyFilter, QWidget* parent);
  ~SearchOptionsPanel() override;

  // The request the controls state: the picked skills in picker order and the options.
  MatchCondition Condition() const;
  SearchRanking Ranking() const;
  // What 最高防御 ranks by first.
  RankKey Key() const;
  void ChooseRanking(SearchRanking ranking, RankKey key = RankKey::Defence);
  // All of it at once: what a saved or recent search keeps, and puts back.
  SearchRequest Request() const;
  void ShowRequest(const SearchRequest& request);

  // Asks the name under which to keep the request (the test hook; a dialog when empty).
  std::function<bool(std::string& gbkName)> AskPresetName;

  // While a search runs "停止搜索" stands in the place of "搜索". The second click of a
  // double-click on "搜索" lands on it and must not stop the search it just started: for
  // kStopGuardMs after the start (between the two presses as the window system timed them) it
  // is not passed on.
  void ShowRunning(bool running);
  static constexpr qint64 kStopGuardMs = 600;
  // Replaces the clock of the guard and the quick jump (milliseconds).
  void SetClock(std::function<qint64()> clock);
  // The charm link shows when no charm is marked in use; `notice` (GBK, empty for none) says how
  // the fixed and excluded lists limit the search.
  void ShowPlayerData(bool charmMarked, const std::string& notice);

  SkillPickers& Pickers() { return *pickers_; }
  QPushButton* SearchButton() const { return search_; }
  // 搜索条件 (object name presetMenu), for the main window's menu bar.
  QMenu* PresetMenu() const { return presetMenu_; }
  QPushButton* StopButton() const { return stop_; }
  CExplorer1* Article() const { return web_; }

 signals:
  void SearchClicked();
  void StopClicked();
  void ExtraSkillsClicked();
  void CharmLinkClicked();
  // 搜索条件 > 需要什么样的护石….
  void CharmNeededClicked();
  void ListNoticeClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StopPressed();
  void AddRadioPairs(QBoxLayout* column);
  void AddCharmAndLists(QBoxLayout* column);
  void AddFilters(QBoxLayout* column);
  void AddSearchKind(QBoxLayout* column);
  void EditFilters();
  void ShowFilters();
  // The 搜索条件 menu (search_preset_menu.h).
  void AddPresets();

  std::unique_ptr<SkillPickers> pickers_;
  QComboBox* weaponSlots_ = nullptr;
  QComboBox* rarity_ = nullptr;
  QRadioButton* blade_ = nullptr;
  QRadioButton* gunner_ = nullptr;
  QRadioButton* male_ = nullptr;
  QRadioButton* female_ = nullptr;
  QCheckBox* useCharm_ = nullptr;
  QComboBox* charmChoice_ = nullptr;  // the charm in use, or every stored charm
  QCheckBox* excludeArena_ = nullptr;
  CHyperLink* charmLink_ = nullptr;
  QLabel* listNotice_ = nullptr;
  QCheckBox* noNegative_ = nullptr;
  QMenu* presetMenu_ = nullptr;
  QPushButton* moreFilters_ = nullptr;  // says how many of the conditions below are set
  ResultFilters filters_;               // its AvoidNegative is the box's
  QComboBox* searchKind_ = nullptr;     // the search's own order, or 最高防御 by a key
  QPushButton* search_ = nullptr;
  QPushButton* stop_ = nullptr;
  CExplorer1* web_ = nullptr;
  CMatchDatabase& db_;
  std::function<qint64()> clock_;
  bool running_ = false;
  qint64 startedAtMs_ = 0;
  // Event times of the latest presses on "搜索" and "停止搜索" (-1: none since last used), and
  // of the press that started the running search (-1: not by mouse).
  qint64 searchPressedAt_ = -1;
  qint64 stopPressedAt_ = -1;
  qint64 startPressedAt_ = -1;
};

}  // namespace vexa
