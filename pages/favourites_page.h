// CHistoryMatchDlg: the favourites page. It lists the saved builds, explains the selected one
// (skill totals and build text), explains a right-clicked piece and puts it on the fixed or the
// excluded list, and deletes saved builds. Sharing and the players' overview page come with the
// share service: until then the share button is disabled and the web view hidden.
//
// Its controls carry object names (builds, delete, totals, description, share, overview), by
// which tests and tools find them.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "engine/saved_builds.h"

class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace vexa {

class CCoolListCtrl;
class CExplorer1;
class CMatchDatabase;

class CHistoryMatchDlg : public QWidget {
  Q_OBJECT
 public:
  explicit CHistoryMatchDlg(CMatchDatabase& db, QWidget* parent = nullptr);

  // Rebuilds the list, then selects the first build and explains it.
  void Reload();
  // The main window is closing: the kept builds go.
  void CloseRequest();

  void OnBuildSelected();
  void DeleteSelected();
  // The piece menu of a list cell (`nullptr` when the cell holds no armour piece); keeps the
  // right-clicked piece as right-clicking does.
  std::unique_ptr<QMenu> PieceMenuAt(int row, int column);
  // The menu's two commands: put the kept piece on a list and say "添加成功".
  void AddToList(bool fixed);

  const std::vector<SavedBuild>& Builds() const { return builds_; }

 private:
  CMatchDatabase& db_;
  CCoolListCtrl* list_ = nullptr;
  CCoolListCtrl* totals_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QPushButton* share_ = nullptr;
  CExplorer1* overview_ = nullptr;
  std::vector<SavedBuild> builds_;
  int popupPart_ = -1;
  int popupId_ = -1;
};

}  // namespace vexa
