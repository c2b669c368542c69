// CDefStoneSetDlg: the charm storage page. It lists the charms the player owns, adds them
// (through a dialog that stays open), changes and deletes them, and marks the one the search
// uses ("*" before its name).
//
// Its controls carry object names (hint, charms, use, add, change, delete), by which tests and
// tools find them.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "views/charm_storage.h"
#include "pages/quick_jump.h"

class QLabel;

namespace vexa {

class CCoolListCtrl;
class CDefStoneAddDlg;
class CMatchDatabase;

class CDefStoneSetDlg : public QWidget {
  Q_OBJECT
 public:
  static const QColor kHintColour;

  explicit CDefStoneSetDlg(CMatchDatabase& db, QWidget* parent = nullptr);
  ~CDefStoneSetDlg() override;

  // Rebuilds the list from the store.
  void Refresh();
  // The main window is closing: the add dialog goes.
  void CloseRequest();

  // The buttons; each acts on the first selected charm and does nothing without one.
  void UseSelected();
  void DeleteSelected();
  void ChangeSelected();
  // Opens a new add dialog in place of one that is open.
  void OpenAddDialog();

  // The open add dialog, or nullptr.
  CDefStoneAddDlg* AddDialog() const;
  // Replaces the clock of the add dialog's quick jump (milliseconds).
  void SetClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
  // Replaces the modal change dialog, for tests: called with the charm's ID.
  void SetChangeDialog(std::function<void(int charmId)> dialog) {
    changeDialog_ = std::move(dialog);
  }

 private:
  int SelectedCharm() const;

  CMatchDatabase& db_;
  QLabel* hint_ = nullptr;
  CCoolListCtrl* list_ = nullptr;
  std::vector<CharmRow> rows_;
  QPointer<CDefStoneAddDlg> addDialog_;
  std::array<QuickJump, 2> quickJumps_;
  std::function<qint64()> clock_;
  std::function<void(int)> changeDialog_;
};

}  // namespace vexa
