// CCoolListCtrl: the report-view list of every page. Rows alternate between two background
// colours; the row holding the keyboard focus is drawn white on blue in place of the usual
// selection highlight, and stays so while another control has the focus. One row at most is
// selected, and it is always the focus row: Ctrl and Shift with a click or an arrow key select
// what they move to, so what the buttons act on is the row the list shows.
#pragma once

#include <QColor>
#include <QTableWidget>
#include <vector>

namespace vexa {

class CCoolListCtrl : public QTableWidget {
  Q_OBJECT
 public:
  static const QColor kEvenRow;
  static const QColor kOddRow;
  static const QColor kFocusRow;
  static const QColor kFocusText;

  explicit CCoolListCtrl(QWidget* parent = nullptr);

  // Sets the columns: headers and widths in pixels. Every column is centred unless
  // SetLeftAligned names it.
  void SetColumns(const QStringList& headers, const QList<int>& widths);
  // The texts of `column` start at the left (its header stays centred).
  void SetLeftAligned(int column);
  // These columns share the room the list has beyond every column's own width, so that the
  // list fills a wide window; each keeps its own width (from SetColumns, or as the player drags
  // it) and takes its share on top.
  void SetWideningColumns(const QList<int>& columns);
  // The width of `column` without its share of the room: what to keep between runs.
  int OwnWidth(int column) const;
  // Widens `column` to show its longest text whole, as far as the viewport has room beside the
  // other columns, less `spare` pixels left empty; never below `minimum`.
  void FitColumnToTexts(int column, int minimum, int spare);
  // Appends a row with these texts (read only) and returns its index.
  int AppendRow(const QStringList& texts);
  void DeleteAllItems() { setRowCount(0); }
  // The first selected row, or -1.
  int FirstSelectedRow() const;
  // Every selected row, ascending.
  std::vector<int> SelectedRows() const;
  // The height that shows the header and `rows` rows whole, with room for a horizontal scroll
  // bar.
  int HeightForRows(int rows) const;
  // The width that shows every column whole (at its own width), with room for a vertical
  // scroll bar.
  int WidthForColumns() const;
  // Selects `row` alone and gives it the keyboard focus mark.
  void SelectOnly(int row);

  // The full text of the cell at `pos` (viewport coordinates) when its column cuts it short;
  // empty when the whole text shows. The list shows it as the cell's tooltip.
  QString CutText(const QPoint& pos) const;

 protected:
  bool viewportEvent(QEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;

 private:
  // Gives the widening columns their share of the room the viewport has.
  void Widen();

  QList<bool> leftAligned_;
  QList<int> widening_;
  QList<int> share_;  // per column: what Widen added to its own width
  bool widening_now_ = false;
};

}  // namespace vexa
