/*
 * Compares the two builds once, while the dialog is constructed, and shows the result in a
 * read-only table of three columns. The rows are kept for the life of the dialog, so the checkbox
 * needs no second comparison: each toggle refills the table from them.
 */
#include "pages/build_comparison_dialog.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "widgets/named.h"
#include "widgets/qt_text.h"

namespace vexa {

CBuildComparisonDlg::CBuildComparisonDlg(const GameCatalogue& catalogue, const Build& first,
                                         const std::string& firstName, const Build& second,
                                         const std::string& secondName, QWidget* parent)
    : QDialog(parent), rows_(CompareBuilds(catalogue, first, second)) {
  setWindowTitle(QStringLiteral("配装对比"));
  auto* layout = new QVBoxLayout(this);
  onlyDifferences_ = Named(new QCheckBox(QStringLiteral("只看不同"), this), "onlyDifferences");
  layout->addWidget(onlyDifferences_);
  table_ = Named(new QTableWidget(this), "comparison");
  table_->setColumnCount(3);
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("项目"), FromLocal(firstName), FromLocal(secondName)});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table_->setMinimumSize(560, 420);
  layout->addWidget(table_, 1);
  connect(onlyDifferences_, &QCheckBox::toggled, this, &CBuildComparisonDlg::ShowRows);
  // The unticked starting state sends no toggled signal, so the first fill is called here.
  ShowRows();
}

void CBuildComparisonDlg::ShowRows() {
  const bool only = onlyDifferences_->isChecked();
  // Starting from an empty table drops any selection; with 10 rows of which 3 differ, a tick
  // leaves 3 and unticking brings back 10.
  table_->setRowCount(0);
  const QColor tint = palette().color(QPalette::Highlight).lighter(185);
  for (const ComparisonRow& row : rows_) {
    if (only && !row.Differs) continue;
    // The row number comes from the table, because positions in rows_ would leave gaps where rows
    // are skipped.
    const int at = table_->rowCount();
    table_->insertRow(at);
    const QString texts[3] = {FromLocal(row.Item), FromLocal(row.First), FromLocal(row.Second)};
    for (int column = 0; column < 3; ++column) {
      auto* item = new QTableWidgetItem(texts[column]);
      if (row.Differs) {
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        item->setBackground(tint);
      }
      table_->setItem(at, column, item);
    }
  }
}

}  // namespace vexa
