/*
 * Shows the builds a search found in a table and passes the player's actions on as signals. The
 * table and the explanation share one grid cell, so each appears in the same place. Clear empties
 * the table and hides the explanation; Fill replaces the rows but leaves the explanation as it is.
 * rows_ counts the rows Fill added, and SelectedRow checks against it. Both block the table's
 * signals while they change rows, so a caller must itself update whatever depends on the
 * selection.
 */
#include "pages/results_panel.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStringList>

#include "pages/no_build_panel.h"
#include "views/results.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/named.h"
#include "widgets/qt_text.h"

namespace vexa {

ResultsPanel::ResultsPanel(QWidget* parent) : QGroupBox(QStringLiteral("搜索结果"), parent) {
  setObjectName(QStringLiteral("resultsGroup"));
  auto* area = new QGridLayout(this);
  table_ = Named(new CCoolListCtrl(this), "results");
  QStringList headers;
  for (const std::string& header : ResultColumnHeaders()) headers << FromLocal(header);
  // Thirteen widths, in the order in which Fill appends its texts: weapon slots, five pieces,
  // charm, defence, five resistances.
  table_->SetColumns(headers, {60, 120, 120, 120, 120, 120, 120, 70, 30, 30, 30, 30, 30});
  // In a wide window the pieces and the charm take the room: their names are the long texts.
  table_->SetWideningColumns({1, 2, 3, 4, 5, kColCharm});
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  table_->setMinimumHeight(80);
  connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &ResultsPanel::HeaderClicked);
  connect(table_, &QTableWidget::itemSelectionChanged, this, &ResultsPanel::SelectionChanged);
  connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // The position is in the viewport's coordinates, which indexAt expects; an invalid index gives
    // column -1 as well as row -1.
    const QModelIndex index = table_->indexAt(pos);
    emit CellMenuRequested(index.isValid() ? index.row() : -1, index.column(),
                           table_->viewport()->mapToGlobal(pos));
  });
  // Said in place of an empty table when a search finds nothing: the same cell, above it.
  explanation_ = new CNoBuildPanel(this);
  connect(explanation_, &CNoBuildPanel::StrongestSearchRequested, this,
          &ResultsPanel::StrongestSearchRequested);
  connect(explanation_, &CNoBuildPanel::CharmNeededRequested, this,
          &ResultsPanel::CharmNeededRequested);
  table_->installEventFilter(this);
  table_->viewport()->installEventFilter(this);
  area->addWidget(table_, 0, 0);
  area->addWidget(explanation_, 0, 0);
}

bool ResultsPanel::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto& key = *static_cast<QKeyEvent*>(event);
  const bool menuKey = key.key() == Qt::Key_Menu ||
                       (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
  if (!menuKey) return false;
  // The current cell can be invalid, as in an empty table; row and column are then both -1.
  const QModelIndex cell = table_->currentIndex();
  emit CellMenuRequested(cell.isValid() ? cell.row() : -1, cell.column(),
                         table_->viewport()->mapToGlobal(table_->visualRect(cell).center()));
  return true;
}

void ResultsPanel::SetCaption(const QString& caption) { setTitle(caption); }

void ResultsPanel::Clear() {
  {
    // Removing a selected row could otherwise emit SelectionChanged in the middle of the change,
    // while rows_ still holds the old count.
    const QSignalBlocker block(table_);
    table_->DeleteAllItems();
  }
  rows_ = 0;
  explanation_->hide();
}

int ResultsPanel::Fill(const GameCatalogue& catalogue, const std::vector<MatchResult>& results,
                       const StoneSpec& searchCharm) {
  {
    const QSignalBlocker block(table_);
    table_->DeleteAllItems();
    const QString charm = FromLocal(CharmText(catalogue, searchCharm));
    rows_ = 0;
    for (size_t i = 0; i < results.size() && rows_ < kMaxResultRows; ++i, ++rows_) {
      const ResultRow row = MakeResultRow(catalogue, results[i]);
      QStringList texts{QString::number(results[i].WeaponSlots)};
      for (const std::string& name : row.Names) texts << FromLocal(name);
      // A build with a charm of its own names it; the others share the search's charm, turned into
      // text once before the loop.
      texts << (results[i].Charm ? FromLocal(CharmText(catalogue, *results[i].Charm)) : charm)
            << QString::number(row.OriginDef);
      for (int value : row.Resistances) texts << QString::number(value);
      table_->AppendRow(texts);
    }
  }
  table_->setFocus();
  // Held until the return, so that selecting the first row stays silent too.
  const QSignalBlocker block(table_);
  table_->SelectOnly(0);
  return rows_;
}

void ResultsPanel::ShowSortMark(int column, bool descending) {
  // The mark is part of the header text: styles disagree on which way Qt's own arrow points.
  const auto& headers = ResultColumnHeaders();
  // Rewriting all the headers removes the previous mark; a column outside the table, such as -1,
  // leaves none marked.
  for (int c = 0; c < kColumnCount; ++c) {
    QString text = FromLocal(headers[c]);
    if (c == column) text += descending ? QStringLiteral(" ▼") : QStringLiteral(" ▲");
    table_->horizontalHeaderItem(c)->setText(text);
  }
}

int ResultsPanel::SelectedRow() const {
  const int row = table_->FirstSelectedRow();
  return row >= 0 && row < rows_ ? row : -1;
}

void ResultsPanel::ShowExplanation(const NoBuildExplanation& explanation) {
  explanation_->ShowExplanation(explanation);
}

void ResultsPanel::RestoreColumnWidths(const std::string& stored) {
  const QStringList widths = QString::fromStdString(stored).split(QLatin1Char(','));
  if (widths.size() != table_->columnCount()) return;
  for (int c = 0; c < widths.size(); ++c) {
    // Text that is not a number becomes 0 here and fails the range check, so that one column keeps
    // its width while the others are still restored.
    const int width = widths[c].toInt();
    if (width >= 10 && width <= 2000) table_->setColumnWidth(c, width);
  }
}

std::string ResultsPanel::ColumnWidthsText() const {
  QStringList widths;
  for (int c = 0; c < table_->columnCount(); ++c) widths << QString::number(table_->OwnWidth(c));
  return widths.join(QLatin1Char(',')).toStdString();
}

}  // namespace vexa
