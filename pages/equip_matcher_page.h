// CEquipMatcherDlg: the matching page. The player picks two to six skills and the options
// (SearchOptionsPanel), starts and stops the search (SearchSession) and inspects the builds found:
// the results table (ResultsPanel), and the decoration plans, skill totals and description of
// the selected build (BuildDetailsPanel) with what can be done with it.
//
// Object names besides those of its panels: resultsSplit, copy, save, share, copyCode.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/build_actions.h"
#include "pages/matching_page_settings.h"
#include "pages/page.h"
#include "pages/search_options_panel.h"
#include "pages/share_flow.h"
#include "pages/skill_pickers.h"
#include "pages/ui_relay.h"
#include "views/search_session.h"
#include "widgets/balloon_msg.h"

class QMenu;
class QSplitter;

namespace vexa {

class BuildDetailsPanel;
class CCharmNeededDlg;
class CExtraSkillsDlg;
class CMatchDatabase;
class ResultsPanel;

class CEquipMatcherDlg : public QWidget, public Page {
  Q_OBJECT
 public:
  using Settings = MatchingPageSettings;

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
  // The skill (GBK name) goes into the first picker that holds none
  // (SkillPickers::PutInFirstEmpty).
  bool PutSkillInFirstEmptyPicker(const std::string& skillName);
  // The chosen build: the selected result with the selected plan (empty for a build that needs
  // no decoration); nothing when no result, or no plan among those shown, is selected.
  std::optional<Build> Selected() const;
  // Puts a request into the options (a saved build's skills, a kept search).
  void ShowRequest(const SearchRequest& request);
  // "用此配装的技能搜索": the skills `build` activates (SkillsOfBuild) into the pickers, with its
  // weapon slots, sex and occupation; the other options stay.
  void ShowSkillsOf(const Build& build);
  // The kept searches: saved by name, and the recent ones (for the main window's menu bar).
  QMenu* PresetMenu() const;
  // "需要什么样的护石": which charms would make the request the controls state work (a list
  // opened before is closed).
  void ShowCharmNeeded();
  CCharmNeededDlg* CharmNeededDialog() const { return charmNeeded_.get(); }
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
  // "排除所有同系列装备": after asking, with how many there are, the right-clicked piece's whole
  // series (views/piece_series.h) goes on the excluded list; then asks whether to search again.
  void ExcludeSeries();
  // The buttons below the description: 收藏配装, 分享配装 (the selected build with the selected
  // plan, through the share flow), 复制配装 (as ComposeCopyText writes it), 复制分享码 (no name:
  // an imported code gets the default name).
  void SaveFavourite() { actions_->Save(); }
  void ShareSelected() { actions_->Share(); }
  void CopyDescription() { actions_->Copy(); }
  void CopyShareCodeOfSelected() { actions_->CopyCode(); }

  // After a search starts, "停止搜索" takes no click for this long (a double-click on "搜索"),
  // measured between the two presses as the window system timed them.
  static constexpr qint64 kStopGuardMs = SearchOptionsPanel::kStopGuardMs;
  // The plan and totals lists always show this many rows.
  static constexpr int kLowerListRows = 5;
  // Delay of the first-run hint after the page is created.
  static constexpr int kSkillTipDelayMs = 3000;

  // What the page holds: whether a search runs (its explanation of an empty result included),
  // the builds found (in table order after a sort), the plans of the selected build, and the
  // first-run balloon.
  bool Searching() const { return session_.Searching(); }
  const std::vector<MatchResult>& Results() const { return session_.Results(); }
  const std::vector<DecoPlanEntries>& ShownPlans() const { return shownPlans_; }
  CXBalloonMsg& Balloon() { return balloon_; }

  // Replaces the clock of the quick jump and the stop guard (milliseconds).
  void SetClock(std::function<qint64()> clock);
  // Replaces the save dialog: returns false for a dialog not closed with OK.
  void SetSaveDialog(std::function<bool(std::string& name, std::string& remark)> dialog) {
    actions_->SaveDialog = std::move(dialog);
  }
  // The share flow of "分享配装"; tests replace its dialogs and bounds there.
  ShareFlow& SharingFlow() { return actions_->Flow(); }
  // Replaces the share dialog and the success dialog (see ShareFlow).
  void SetShareDialogs(std::function<bool(std::string&, std::string&)> ask,
                       std::function<void(const QString&)> published) {
    SharingFlow().AskAuthorAndRemark = std::move(ask);
    SharingFlow().ShowPublished = std::move(published);
  }

 signals:
  // The charm link asks the main window to bring up the charm page.
  void ShowCharmPage(int pageIndex);
  // The notice of the fixed and excluded lists asks for their page.
  void ShowFilterPage();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillResultTable();
  void ClearShownResults();
  void FirstRunCheck();
  void SearchFinished(std::vector<MatchResult> results,
                      std::optional<NoBuildExplanation> explanation);
  // Stops a running search now and says so in the caption.
  void EndSearch();
  // The Menu key (or Shift+F10) on the results table opens the piece menu of its current cell.

  CMatchDatabase& db_;
  Settings settings_;
  SearchSession session_;
  UiRelay relay_;
  std::unique_ptr<MatchListener> searchRelay_;

  SearchOptionsPanel* options_ = nullptr;
  ResultsPanel* results_ = nullptr;
  BuildDetailsPanel* details_ = nullptr;
  QSplitter* split_ = nullptr;
  std::unique_ptr<CExtraSkillsDlg> extraSkills_;
  std::unique_ptr<CCharmNeededDlg> charmNeeded_;
  BuildActions* actions_ = nullptr;
  CXBalloonMsg balloon_;

  std::vector<DecoPlanEntries> shownPlans_;
  int popupPart_ = -1;
  int popupId_ = -1;
};

}  // namespace vexa
