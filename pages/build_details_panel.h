// The details of one build, as the matching page, the favourites page and the share-code dialog
// show them side by side: the decoration plans to choose from (the matching page only, object
// name "plans"), the skill totals ("totals"), and a box with what the build needs besides its
// pieces ("needs", where asked for), its description ("description") and the page's buttons.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "store/build.h"
#include "views/build_details.h"
#include "views/results.h"

class QGroupBox;
class QLabel;
class QLayout;
class QPlainTextEdit;

namespace vexa {

class CCoolListCtrl;
class GameCatalogue;

class BuildDetailsPanel : public QWidget {
  Q_OBJECT
 public:
  struct Parts {
    bool Plans = false;  // the plan list
    bool Needs = false;  // the line of what the build needs
    int MinRows = 0;     // the plan and totals lists show at least this many rows
    DetailsWording Wording = DetailsWording::MatchingPage;
    QString BoxTitle;  // the title of the box with the description
  };

  BuildDetailsPanel(const GameCatalogue& catalogue, Parts parts, QWidget* parent);

  // The totals, the needs and the description of `build`; what the player typed in the
  // description is not kept.
  void Show(const Build& build);
  // Empties the totals, the needs and the description (not the plans).
  void Clear();
  // The plan list's rows; the first selected, without the selection signal.
  void ShowPlans(const std::vector<PlanRow>& rows);
  void ClearPlans();
  // The plan row selected, or -1.
  int SelectedPlan() const;
  // A row of buttons below the description.
  void AddButtonRow(QLayout* row);

  CCoolListCtrl* Plans() const { return plans_; }
  CCoolListCtrl* Totals() const { return totals_; }
  QPlainTextEdit* Description() const { return description_; }

 signals:
  void PlanSelected();

 private:
  const GameCatalogue& catalogue_;
  Parts parts_;
  CCoolListCtrl* plans_ = nullptr;
  CCoolListCtrl* totals_ = nullptr;
  QLabel* needs_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QGroupBox* box_ = nullptr;
};

}  // namespace vexa
