// The results of the matching page: the table of builds (object name "results") in a group whose
// caption says what the search found ("resultsGroup"), and in the table's place, when a search
// finds nothing, why ("explanation", "strongestSearch"). The table's column widths are kept in
// config.ini by the page.
#pragma once

#include <QGroupBox>
#include <string>
#include <vector>

#include "store/shared_types.h"

class QPoint;

namespace vexa {

class CCoolListCtrl;
class CNoBuildPanel;
class GameCatalogue;
struct NoBuildExplanation;

class ResultsPanel : public QGroupBox {
  Q_OBJECT
 public:
  explicit ResultsPanel(QWidget* parent);

  CCoolListCtrl* Table() const { return table_; }
  void SetCaption(const QString& caption);

  // Empties the table and hides the explanation.
  void Clear();
  // One row per build (at most the table's limit) with the charm it wears in the charm column
  // (`searchCharm` unless it has its own); the first row selected, without the selection
  // signal. The number of rows.
  int Fill(const GameCatalogue& catalogue, const std::vector<MatchResult>& results,
           const StoneSpec& searchCharm);
  // The sorted column's header ends in ▲ (lowest first) or ▼ (highest first); no other does.
  void ShowSortMark(int column, bool descending);
  // The row selected, or -1.
  int SelectedRow() const;
  void ShowExplanation(const NoBuildExplanation& explanation);

  // The column widths as config.ini keeps them ("w1,w2,…"); a text that does not fit the
  // table's columns changes nothing.
  void RestoreColumnWidths(const std::string& stored);
  std::string ColumnWidthsText() const;

 signals:
  void SelectionChanged();
  void HeaderClicked(int column);
  // A right click on a cell (row -1 outside the rows), at `global` on the screen; the Menu key
  // (or Shift+F10) asks the same for the current cell.
  void CellMenuRequested(int row, int column, const QPoint& global);
  void StrongestSearchRequested();
  void CharmNeededRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CCoolListCtrl* table_ = nullptr;
  CNoBuildPanel* explanation_ = nullptr;
  int rows_ = 0;
};

}  // namespace vexa
