/*
 * Draws a table whose current row is coloured as a whole, and spreads spare viewport width over
 * chosen columns. A column's real width is its own width plus the share recorded in share_, and
 * OwnWidth takes that share off again. A viewport resize, a column resize and a new choice of
 * widening columns all lead to Widen, which recomputes the shares. Set the columns first, then
 * their alignment, then add rows, because a cell takes its alignment when it is made.
 */
#include "widgets/cool_list_ctrl.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

namespace vexa {

const QColor CCoolListCtrl::kEvenRow(226, 227, 222);
const QColor CCoolListCtrl::kOddRow(255, 255, 255);
const QColor CCoolListCtrl::kFocusRow(47, 106, 198);
const QColor CCoolListCtrl::kFocusText(255, 255, 255);

namespace {

// Paints the row backgrounds; the text is drawn by the style without its selection highlight.
class RowColourDelegate : public QStyledItemDelegate {
 public:
  explicit RowColourDelegate(CCoolListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Compares rows, not indexes or the option's focus state, so each cell of the current row gets
    // the focus colour even when the list lacks the keyboard focus.
    const bool focused =
        list_->currentIndex().isValid() && list_->currentIndex().row() == index.row();
    const QColor background = focused                ? CCoolListCtrl::kFocusRow
                              : index.row() % 2 == 0 ? CCoolListCtrl::kEvenRow
                                                     : CCoolListCtrl::kOddRow;
    painter->fillRect(opt.rect, background);
    // With these states left in, the style would draw its own highlight or focus frame over the
    // fill above.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    opt.backgroundBrush = Qt::NoBrush;
    const QColor text = focused ? CCoolListCtrl::kFocusText : opt.palette.color(QPalette::Text);
    opt.palette.setColor(QPalette::Text, text);
    opt.palette.setColor(QPalette::HighlightedText, text);
    QStyledItemDelegate::paint(painter, opt, index);
  }

 private:
  CCoolListCtrl* list_;
};

}  // namespace

CCoolListCtrl::CCoolListCtrl(QWidget* parent) : QTableWidget(parent) {
  setItemDelegate(new RowColourDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setWordWrap(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setSortIndicatorShown(false);
  // The focus mark follows the current row; repaint when it moves.
  connect(this, &QTableWidget::currentCellChanged, this, [this] { viewport()->update(); });
  // A column the player drags (or a page sets) keeps that width as its own; the others' shares
  // follow.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
    // Widen's own setColumnWidth calls arrive here too; without the flag they would clear the
    // share just recorded and start Widen again.
    if (widening_now_ || widening_.isEmpty()) return;
    if (column < share_.size()) share_[column] = 0;
    Widen();
  });
}

void CCoolListCtrl::SetWideningColumns(const QList<int>& columns) {
  widening_ = columns;
  Widen();
}

// The range check covers columns that share_ has no entry for yet; they count as having no share.
int CCoolListCtrl::OwnWidth(int column) const {
  const int share = column >= 0 && column < share_.size() ? share_[column] : 0;
  return columnWidth(column) - share;
}

void CCoolListCtrl::FitColumnToTexts(int column, int minimum, int spare) {
  if (column < 0 || column >= columnCount()) return;
  int needed = minimum;
  for (int row = 0; row < rowCount(); ++row) {
    if (const QTableWidgetItem* cell = item(row, column)) {
      needed = std::max(needed, fontMetrics().horizontalAdvance(cell->text()) + 12);
    }
  }
  int others = 0;
  for (int c = 0; c < columnCount(); ++c) {
    if (c != column) others += columnWidth(c);
  }
  // The room caps the text width, and the minimum wins over both. With minimum 80, viewport 400,
  // others 250 and spare 20, a text needing 170 gets 130; with others at 350 the cap falls to 30
  // and the column gets 80.
  setColumnWidth(column, std::max(minimum, std::min(needed, viewport()->width() - others - spare)));
}

void CCoolListCtrl::Widen() {
  if (widening_.isEmpty() || widening_now_) return;
  share_.resize(columnCount(), 0);
  int own = 0;
  for (int c = 0; c < columnCount(); ++c) own += OwnWidth(c);
  // When the own widths already overfill the viewport the room is 0, so the widening columns fall
  // back to their own widths.
  const int room = std::max(0, viewport()->width() - own);
  const int count = static_cast<int>(widening_.size());
  widening_now_ = true;
  for (int i = 0; i < count; ++i) {
    const int column = widening_[i];
    if (column < 0 || column >= columnCount()) continue;
    // The first columns take the remainder pixels, so nothing is lost to rounding: a room of 201
    // over two columns gives 101 and 100.
    const int share = room / count + (i < room % count ? 1 : 0);
    // Must be read before share_ changes, since OwnWidth subtracts the old share from the current
    // width.
    const int ownWidth = OwnWidth(column);
    share_[column] = share;
    setColumnWidth(column, ownWidth + share);
  }
  widening_now_ = false;
}

void CCoolListCtrl::SetColumns(const QStringList& headers, const QList<int>& widths) {
  setColumnCount(static_cast<int>(headers.size()));
  leftAligned_ = QList<bool>(headers.size(), false);
  setHorizontalHeaderLabels(headers);
  // Cleared before the widths are set, so that each width given counts wholly as the column's own.
  share_ = QList<int>(headers.size(), 0);
  for (int c = 0; c < headers.size() && c < widths.size(); ++c) setColumnWidth(c, widths[c]);
}

// Call after SetColumns, which resets the flags, and before AppendRow; rows already present keep
// their alignment.
void CCoolListCtrl::SetLeftAligned(int column) {
  if (column >= 0 && column < leftAligned_.size()) leftAligned_[column] = true;
}

// Surplus texts are dropped, and missing ones leave cells without an item, which is why readers of
// item() check for null.
int CCoolListCtrl::AppendRow(const QStringList& texts) {
  const int row = rowCount();
  insertRow(row);
  for (int c = 0; c < texts.size() && c < columnCount(); ++c) {
    auto* item = new QTableWidgetItem(texts[c]);  // owned by the table
    const bool left = c < leftAligned_.size() && leftAligned_[c];
    item->setTextAlignment(left ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    setItem(row, c, item);
  }
  return row;
}

std::vector<int> CCoolListCtrl::SelectedRows() const {
  std::vector<int> rows;
  if (!selectionModel()) return rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

int CCoolListCtrl::FirstSelectedRow() const {
  const auto rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
  int first = -1;
  for (const QModelIndex& index : rows) {
    if (first < 0 || index.row() < first) first = index.row();
  }
  return first;
}

int CCoolListCtrl::HeightForRows(int rows) const {
  return horizontalHeader()->sizeHint().height() + rows * verticalHeader()->defaultSectionSize() +
         horizontalScrollBar()->sizeHint().height() + 2 * frameWidth();
}

// Adds own widths, not current ones, so the result does not grow with the shares a wide viewport
// hands out.
int CCoolListCtrl::WidthForColumns() const {
  int width = verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
  if (!verticalHeader()->isHidden()) width += verticalHeader()->width();
  for (int c = 0; c < columnCount(); ++c) width += OwnWidth(c);
  return width;
}

QString CCoolListCtrl::CutText(const QPoint& pos) const {
  const QModelIndex index = indexAt(pos);
  const QTableWidgetItem* cell = index.isValid() ? item(index.row(), index.column()) : nullptr;
  if (!cell) return {};
  // The text's width with the margins the style draws around it.
  const int needed = fontMetrics().horizontalAdvance(cell->text()) + 8;
  return needed > visualRect(index).width() ? cell->text() : QString();
}

bool CCoolListCtrl::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Resize) Widen();
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = CutText(help->pos());
    if (text.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), text, viewport());
    }
    // Handled here in both cases, so the base class shows no tooltip of its own.
    return true;
  }
  return QTableWidget::viewportEvent(event);
}

QItemSelectionModel::SelectionFlags CCoolListCtrl::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags flags = QTableWidget::selectionCommand(index, event);
  // A click beside the rows clears the selection as usual; anything that reaches a row selects
  // that row alone, whatever the modifiers would otherwise do (toggle it, or move the focus
  // without selecting).
  if (!index.isValid()) return flags;
  const bool keyMove = event && event->type() == QEvent::KeyPress;
  // NoUpdate stands for events other than key presses, but a key that would move only the focus
  // must select the row it reaches.
  if (flags == QItemSelectionModel::NoUpdate && !keyMove) return flags;
  return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

// Moves the current cell and the selection in one call, so the painted row and FirstSelectedRow
// agree. An index out of range, such as the -1 FirstSelectedRow gives for no selection, changes
// nothing.
void CCoolListCtrl::SelectOnly(int row) {
  if (row < 0 || row >= rowCount()) return;
  setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace vexa
