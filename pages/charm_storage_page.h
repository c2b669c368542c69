// CDefStoneSetDlg: the charm storage page. It lists the charms the player owns, adds them
// (through a dialog that stays open), changes and deletes them, and marks the one the search
// uses ("*" before its name).
//
// 导入 and 导出 read and write charm files (CSV) through a file dialog and say what they did.
//
// Its controls carry object names (hint, charms, use, add, change, delete, import, export), by
// which tests and tools find them.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "pages/page.h"
#include "pages/quick_jump.h"
#include "views/charm_storage.h"

class QLabel;

namespace vexa {

class CCoolListCtrl;
class CDefStoneAddDlg;
class CMatchDatabase;

class CDefStoneSetDlg : public QWidget, public Page {
  Q_OBJECT
 public:
  static const QColor kHintColour;

  explicit CDefStoneSetDlg(CMatchDatabase& db, QWidget* parent = nullptr);
  ~CDefStoneSetDlg() override;

  // Rebuilds the list from the store.
  void Refresh() override;
  // The main window is closing: the add dialog goes.
  void CloseRequest() override;

  // The buttons; each acts on the first selected charm and does nothing without one.
  void UseSelected();
  void DeleteSelected();
  void ChangeSelected();
  // Opens a new add dialog in place of one that is open.
  void OpenAddDialog();
  // "导入" and "导出": a charm file chosen in a file dialog; the outcome is reported.
  void ImportFile();
  void ExportFile();

  // The open add dialog, or nullptr.
  CDefStoneAddDlg* AddDialog() const;
  // Replaces the clock of the add dialog's quick jump (milliseconds).
  void SetClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
  // Replaces the modal change dialog, for tests: called with the charm's ID.
  void SetChangeDialog(std::function<void(int charmId)> dialog) {
    changeDialog_ = std::move(dialog);
  }
  // Replaces the file dialogs, for tests: returns the chosen path, empty when cancelled.
  void SetFileDialog(std::function<QString(bool save)> dialog) { fileDialog_ = std::move(dialog); }

 private:
  int SelectedCharm() const;
  QString ChooseFile(bool save);

  CMatchDatabase& db_;
  QLabel* hint_ = nullptr;
  CCoolListCtrl* list_ = nullptr;
  std::vector<CharmRow> rows_;
  QPointer<CDefStoneAddDlg> addDialog_;
  std::array<QuickJump, 2> quickJumps_;
  std::function<qint64()> clock_;
  std::function<void(int)> changeDialog_;
  std::function<QString(bool save)> fileDialog_;
};

}  // namespace vexa
