// CEquipFilterDlg: the fixed and excluded equipment page. It shows the fixed list (a part with
// pieces here takes only these in a search) and the excluded list (pieces a search never uses),
// deletes from and empties them, and looks armour up by part, name keyword and rarity to put it
// on either list.
//
// Its controls carry object names (fixedList, exceptList, fixedDelete, fixedClear, exceptDelete,
// exceptClear, part, keyword, rarity, search, reset, results, resultCount, addFixed, addExcept,
// addAllFixed, addAllExcept),
// by which tests and tools find them.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "pages/page.h"
#include "views/armour_lists.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vexa {

class CCoolListCtrl;
class CMatchDatabase;

class CEquipFilterDlg : public QWidget, public Page {
  Q_OBJECT
 public:
  explicit CEquipFilterDlg(CMatchDatabase& db, QWidget* parent = nullptr);
  ~CEquipFilterDlg() override;

  // Before the page is shown: the fixed list, then the excluded list.
  void Refresh() override;
  void ReloadFixedList();
  void ReloadExceptList();

  void Search();
  void ResetSearch();
  // Puts the first selected piece of the search results on a list (it leaves the other).
  void AddSelectedTo(PieceList list);
  // "全部固定" and "全部排除": after asking (with their number), every piece the look-up shows.
  void AddAllFoundTo(PieceList list);
  // Deletes the selected pieces of a list (one, or several at once).
  void DeleteSelectedFrom(PieceList list);
  // Asks, then empties a list.
  void ClearList(PieceList list);
  // The pop-up of a list's row (`nullptr` for no row); its two commands put the piece on the
  // fixed or the excluded list, as on the matching page.
  std::unique_ptr<QMenu> PieceMenuAt(PieceList list, int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildListArea(PieceList list);
  QWidget* BuildSearchArea();
  CCoolListCtrl* ListOf(PieceList list) const;
  std::vector<PieceRow>& RowsOf(PieceList list);
  void Reload(PieceList list);

  CMatchDatabase& db_;
  CCoolListCtrl* fixed_ = nullptr;
  CCoolListCtrl* excluded_ = nullptr;
  QComboBox* part_ = nullptr;
  QLineEdit* keyword_ = nullptr;
  QComboBox* rarity_ = nullptr;
  CCoolListCtrl* results_ = nullptr;
  QLabel* resultCount_ = nullptr;
  // The pieces behind the rows of each list, row for row.
  std::vector<PieceRow> fixedRows_;
  std::vector<PieceRow> exceptRows_;
  std::vector<PieceRow> resultRows_;
};

}  // namespace vexa
