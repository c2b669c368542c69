// CBuildComparisonDlg: two builds side by side (views/build_comparison.h), a row a value, the
// rows that differ in bold on a tinted ground; "只看不同" hides the rows that are the same.
// Object names: comparison, onlyDifferences.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "views/build_comparison.h"

class QCheckBox;
class QTableWidget;

namespace vexa {

class GameCatalogue;

class CBuildComparisonDlg : public QDialog {
  Q_OBJECT
 public:
  // `firstName` and `secondName` (GBK) head the builds' columns.
  CBuildComparisonDlg(const GameCatalogue& catalogue, const Build& first,
                      const std::string& firstName, const Build& second,
                      const std::string& secondName, QWidget* parent);

  const std::vector<ComparisonRow>& Rows() const { return rows_; }

 private:
  void ShowRows();

  std::vector<ComparisonRow> rows_;
  QTableWidget* table_ = nullptr;
  QCheckBox* onlyDifferences_ = nullptr;
};

}  // namespace vexa
