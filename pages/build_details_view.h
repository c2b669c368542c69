// Shows the details of a build: the skill totals list and the build description. Used by the
// matching page and the favourites page, each with its own list and text box.
#pragma once

#include "views/build_details.h"

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace vexa {

class CCoolListCtrl;
class GameCatalogue;

// A new, empty skill totals list (object name "totals") with its four columns, owned by
// `parent`. The name columns are wide enough for the longest skill system names, so the list
// reads the same on every page that shows it.
CCoolListCtrl* NewTotalsList(QWidget* parent);

// Rebuilds `totals` (four columns: skill, value, skill, value) and sets the description as the
// text of `description`, which stays editable; what the player types there is not kept.
void ShowBuildDetails(const GameCatalogue& catalogue, const Build& build, CCoolListCtrl* totals,
                      QPlainTextEdit* description,
                      DetailsWording wording = DetailsWording::MatchingPage);

// A new, empty label (object name "needs") for what it takes to make a build besides its pieces,
// owned by `parent`; its text can be selected and copied.
QLabel* NewNeedsLabel(QWidget* parent);

// Sets `needs` to the build's weapon slots, charm and decorations (ComposeNeedsText).
void ShowBuildNeeds(const GameCatalogue& catalogue, const Build& build, QLabel* needs);

}  // namespace vexa
