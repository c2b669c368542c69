// CHistoryMatchDlg: the favourites page. It lists the saved builds, explains the selected one
// (skill totals and build text), explains a right-clicked piece and puts it on the fixed or the
// excluded list, deletes saved builds, shares the selected one, and shows the share service's
// overview page of players' builds once it has loaded.
//
// The overview is loaded again whenever the page is reloaded (the tab chosen) after the service
// could not be reached.
//
// Share codes: 复制分享码 copies the selected build's code, 导入分享码 opens a dialog that shows
// the build of a pasted code and saves it.
//
// Beside the description, what it takes to make the build (weapon slots, charm, decorations with
// their body marks); 复制配装 copies that with the description. With no build selected, the
// details are empty and the buttons that act on a build are disabled.
//
// Its controls carry object names (builds, noBuilds, delete, importCode, totals, needs,
// description, copy, share, copyCode, cancelShare, overview, overviewState, searchWithSkills,
// compare, compareWithResult),
// by which tests and
// tools find them.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pages/page.h"
#include "pages/share_flow.h"
#include "views/saved_builds.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace vexa {

class BuildDetailsPanel;
class CBuildComparisonDlg;
class CCoolListCtrl;
class CExplorer1;
class CImportCodeDlg;
class CMatchDatabase;

class CHistoryMatchDlg : public QWidget, public Page {
  Q_OBJECT
 public:
  // `configPath`: config.ini, which names the share service.
  CHistoryMatchDlg(CMatchDatabase& db, std::string configPath, QWidget* parent = nullptr);
  ~CHistoryMatchDlg() override;

  // Rebuilds the list, then selects the first build and explains it.
  void Reload();
  // The tab was chosen: Reload.
  void Refresh() override { Reload(); }
  // The main window is closing: a share under way ends, the kept builds go.
  void CloseRequest() override;

  void OnBuildSelected();
  void DeleteSelected();
  // "复制配装": the selected build's description with what it takes to make it.
  void CopySelected();
  // "复制分享码" and "导入分享码".
  void CopyCodeOfSelected();
  void ImportCode();
  // The import dialog while it is open (or since it was last opened); nullptr before.
  CImportCodeDlg* ImportDialog() const { return importDialog_.get(); }
  // The piece menu of a list cell (`nullptr` when the cell holds no armour piece); keeps the
  // right-clicked piece as right-clicking does.
  std::unique_ptr<QMenu> PieceMenuAt(int row, int column);
  // The menu's two commands: put the kept piece on a list and say "添加成功".
  void AddToList(bool fixed);
  // "分享配装": the selected build through the share flow; the overview loads again afterwards.
  void ShareSelected();
  // The share flow of "分享配装"; tests replace its dialogs and bounds there.
  ShareFlow& SharingFlow() { return *shareFlow_; }
  // Replaces the share dialog and the success dialog (see ShareFlow).
  void SetShareDialogs(std::function<bool(std::string&, std::string&)> ask,
                       std::function<void(const QString&)> published) {
    shareFlow_->AskAuthorAndRemark = std::move(ask);
    shareFlow_->ShowPublished = std::move(published);
  }

  const std::vector<SavedBuild>& Builds() const { return builds_; }

  // "对比": the two selected builds side by side; "与搜索结果对比": the selected one beside the
  // build selected on the matching page (CurrentResult; said when there is none).
  void CompareSelected();
  void CompareWithResult();
  std::function<std::optional<Build>()> CurrentResult;
  // The comparison while it is open (or since it was last opened); nullptr before.
  CBuildComparisonDlg* ComparisonDialog() const { return comparison_.get(); }

 signals:
  // "用此配装的技能搜索": the selected build's skills go to the matching page.
  void SearchWithSkillsOf(const Build& build);

 private:
  CMatchDatabase& db_;
  CCoolListCtrl* list_ = nullptr;
  BuildDetailsPanel* details_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* share_ = nullptr;
  QPushButton* copyCode_ = nullptr;
  QPushButton* searchWithSkills_ = nullptr;
  QPushButton* compare_ = nullptr;
  QPushButton* compareWithResult_ = nullptr;
  std::unique_ptr<CBuildComparisonDlg> comparison_;
  void ShowComparison(const Build& first, const std::string& firstName, const Build& second,
                      const std::string& secondName);
  std::unique_ptr<CImportCodeDlg> importDialog_;
  CExplorer1* overview_ = nullptr;
  QLabel* overviewState_ = nullptr;
  bool overviewLoading_ = false;
  QLabel* emptyList_ = nullptr;
  // Loads the share service's overview page of players' builds into its place.
  void LoadOverview();
  // The selected build, or nullptr.
  const SavedBuild* SelectedBuild() const;
  void UpdateBuildButtons();

  std::vector<SavedBuild> builds_;
  std::unique_ptr<ShareFlow> shareFlow_;
  int popupPart_ = -1;
  int popupId_ = -1;
};

}  // namespace vexa
