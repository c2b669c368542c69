// CEquipMatcherDlg: the matching page. The player picks two to six skills and the options,
// starts and stops the search and inspects the builds found: the results table, the
// decoration plans of the selected build, its skill totals and its description.
//
// Its controls carry object names (skillPicker1..6, weaponSlots, rarity, blade, gunner, male,
// female, useCharm, excludeArena, charmLink, listNotice, searchKind, extraSkills, search, stop,
// reset, article, resultsGroup, results, explanation, strongestSearch, plans, totals, description,
// copy, save, share, copyCode), by which tests and tools find them.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/match_condition.h"
#include "engine/match_engine.h"
#include "pages/page.h"
#include "pages/quick_jump.h"
#include "pages/share_flow.h"
#include "pages/ui_relay.h"
#include "store/ini_file.h"
#include "store/shared_types.h"
#include "widgets/balloon_msg.h"

class QBoxLayout;
class QCheckBox;
class QLayout;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;

namespace vexa {

class CCoolListCtrl;
class CExplorer1;
class CExtraSkillsDlg;
class CHyperLink;
class CMatchDatabase;
class CNoBuildPanel;
class SkillFinderPopup;

constexpr int kSkillPickerCount = kMaxPickedSkills;

class CEquipMatcherDlg : public QWidget, public Page {
  Q_OBJECT
 public:
  struct Settings {
    std::string ConfigPath;     // config.ini, where the page keeps the column widths
    QString ArticleAddress;     // the article page of the web view; empty for none
    std::string ResultColumns;  // the column widths as stored; empty for the defaults
    bool FirstRun = false;      // give the first-run hint (and note that it was given)
    std::string Split;          // where the splitter below the results stood, as stored

    // The page's settings as `stored` (config.ini at `configPath`) holds them.
    static Settings From(const IniFile& stored, const std::string& configPath,
                         const QString& articleAddress);
    static Settings Read(const std::string& configPath, const QString& articleAddress) {
      return From(IniFile::Read(configPath), configPath, articleAddress);
    }
  };

  CEquipMatcherDlg(CMatchDatabase& db, Settings settings, QWidget* parent = nullptr);
  ~CEquipMatcherDlg() override;

  // Before the page is shown: the charm link appears when no charm is marked in use.
  void Refresh() override;
  // The main window is closing: stops and waits for a running search, frees the results.
  void CloseRequest() override;

  void SearchStart();
  void StopSearch();
  // "追加技能": opens the list of what else still fits the request the controls state (a list
  // opened before is closed).
  void ShowExtraSkills();
  // The skill (GBK name) goes into the first picker that holds none, unless a picker holds it
  // already; false when every picker holds another (the player is told) or the name is not in
  // the pickers.
  bool PutSkillInFirstEmptyPicker(const std::string& skillName);
  // The list of "追加技能" while it is open or was last opened; nullptr before.
  CExtraSkillsDlg* ExtraSkillsDialog() const { return extraSkills_.get(); }
  void ResetConditions();
  void SortResults(int column);
  void OnResultSelected();
  void OnPlanSelected();
  void ShowSkillTip();
  // Progress of the worker: the caption counts the builds scanned, unless the search was stopped.
  void ShowProgress(int examined);
  // The piece menu of a results-table cell (`nullptr` when the cell holds no armour piece); sets
  // the right-clicked piece as right-clicking does.
  std::unique_ptr<QMenu> PieceMenuAt(int row, int column);
  void AddToList(bool fixed);
  void SaveFavourite();
  // "分享配装": the selected build with the selected plan, through the share flow.
  void ShareSelected();
  // "复制配装": the selected build with its plan to the clipboard, as ComposeCopyText writes it.
  void CopyDescription();
  // "复制分享码": the share code of the selected build with its plan (no name: an imported
  // code gets the default name) to the clipboard.
  void CopyShareCodeOfSelected();

  // After a search starts, "停止搜索" takes no click for this long (a double-click on "搜索"),
  // measured between the two presses as the window system timed them.
  static constexpr qint64 kStopGuardMs = 600;

  // The plan and totals lists always show this many rows.
  static constexpr int kLowerListRows = 5;

  // Delay of the first-run hint after the page is created.
  static constexpr int kSkillTipDelayMs = 3000;

  // What the page holds: whether a search runs (its explanation of an empty result included),
  // the builds found (in table order after a sort), the plans of the selected build, and the
  // first-run balloon.
  bool Searching() const { return searching_; }
  const std::vector<MatchResult>& Results() const { return resultList_; }
  const std::vector<DecoPlanEntries>& ShownPlans() const { return shownPlans_; }
  CXBalloonMsg& Balloon() { return balloon_; }

  // Replaces the clock of the quick jump (milliseconds).
  void SetClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
  // Replaces the save dialog: returns false for a dialog not closed with OK.
  void SetSaveDialog(std::function<bool(std::string& name, std::string& remark)> dialog) {
    saveDialog_ = std::move(dialog);
  }
  // The share flow of "分享配装"; tests replace its dialogs and bounds there.
  ShareFlow& SharingFlow() { return *shareFlow_; }
  // Replaces the share dialog and the success dialog (see ShareFlow).
  void SetShareDialogs(std::function<bool(std::string&, std::string&)> ask,
                       std::function<void(const QString&)> published) {
    shareFlow_->AskAuthorAndRemark = std::move(ask);
    shareFlow_->ShowPublished = std::move(published);
  }

 signals:
  // The charm link asks the main window to bring up the charm page.
  void ShowCharmPage(int pageIndex);
  // The notice of the fixed and excluded lists asks for their page.
  void ShowFilterPage();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class SearchRelay;

  QWidget* BuildSearchOptions();
  void BuildSkillPickers(QBoxLayout* into);
  QWidget* BuildResultsArea();
  QLayout* BuildDetailsArea();
  // The results table's column widths and the splitter below it, kept in config.ini
  // (ResultColumns, ResultSplit).
  void RestoreColumnWidths();
  void RestoreSplit();
  void SaveColumnWidths() const;
  void FillResultTable();
  // The sorted column's header ends in ▲ (lowest first) or ▼ (highest first); no other does.
  void ShowSortMark();
  void ClearShownResults();
  void FirstRunCheck();
  bool JumpToSkill(int picker, QChar letter);
  // The picker items of the skills that answer to `typed`, the quick jump's answer first.
  std::vector<int> MatchingSkills(const QString& typed) const;
  int PickerOf(QObject* object) const;
  // The request the controls state: the picked skills in picker order and the options.
  MatchCondition ConditionFromControls() const;
  void SearchFinished(std::vector<MatchResult> results,
                      std::optional<NoBuildExplanation> explanation);
  void StopAndWait();
  // Stops a running search now and says so in the caption.
  void EndSearch();

  // The chosen build: the selected result with the selected plan (empty for a build that needs
  // no decoration); nothing when no result, or no plan among those shown, is selected.
  struct SelectedBuild {
    const MatchResult* Result = nullptr;
    DecoPlanEntries Plan;
  };
  std::optional<SelectedBuild> Selected() const;
  void UpdateBuildButtons();

  CMatchDatabase& db_;
  Settings settings_;
  CMatchEngine engine_;
  UiRelay relay_;
  std::unique_ptr<SearchRelay> searchRelay_;
  bool searching_ = false;

  std::array<QComboBox*, kSkillPickerCount> skillPickers_{};
  std::array<QuickJump, kSkillPickerCount> quickJumps_;
  SkillFinderPopup* finder_ = nullptr;
  std::function<qint64()> clock_;
  QComboBox* weaponSlots_ = nullptr;
  QComboBox* rarity_ = nullptr;
  QRadioButton* blade_ = nullptr;
  QRadioButton* gunner_ = nullptr;
  QRadioButton* male_ = nullptr;
  QRadioButton* female_ = nullptr;
  QCheckBox* useCharm_ = nullptr;
  QCheckBox* excludeArena_ = nullptr;
  CHyperLink* charmLink_ = nullptr;
  QLabel* listNotice_ = nullptr;
  QComboBox* searchKind_ = nullptr;  // the search's own order, or 最高防御
  QPushButton* extraButton_ = nullptr;
  std::unique_ptr<CExtraSkillsDlg> extraSkills_;
  QPushButton* search_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* reset_ = nullptr;
  CExplorer1* web_ = nullptr;
  QGroupBox* resultsGroup_ = nullptr;
  CCoolListCtrl* results_ = nullptr;
  QSplitter* split_ = nullptr;
  CCoolListCtrl* plans_ = nullptr;
  CCoolListCtrl* totals_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* share_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* copyCode_ = nullptr;
  CNoBuildPanel* explanation_ = nullptr;
  CXBalloonMsg balloon_;
  std::function<bool(std::string&, std::string&)> saveDialog_;
  std::unique_ptr<ShareFlow> shareFlow_;

  MatchCondition condition_;
  std::vector<std::string> chosenSkills_;
  std::vector<std::string> searchSkills_;  // the skills in the order the search used them
  StoneSpec stone_;
  std::string stoneName_;  // the name of the charm of the search, GBK
  std::vector<MatchResult> resultList_;
  std::vector<size_t> rowResults_;  // results-table row -> index in resultList_
  std::vector<DecoPlanEntries> shownPlans_;
  int popupPart_ = -1;
  int popupId_ = -1;
  qint64 startedAtMs_ = 0;
  // Event times of the latest presses on "搜索" and "停止搜索" (-1: none since last used), and
  // of the press that started the running search (-1: not by mouse).
  qint64 searchPressedAt_ = -1;
  qint64 stopPressedAt_ = -1;
  qint64 startPressedAt_ = -1;
  int sortColumn_ = -1;
  bool sortDescending_ = false;
};

}  // namespace vexa
