// The pages of the main window, by their tab position.
#pragma once

namespace vexa {

enum PageIndex { kMatchingPage = 0, kFilterPage = 1, kCharmPage = 2, kFavouritesPage = 3 };

}  // namespace vexa
