// The service's HTML pages: the overview of the latest shares and the page of one build. Every
// stored text is escaped, so a build can carry no markup or script into a page. The pages are
// simple enough for a rich-text view without scripts.
#pragma once

#include <string>
#include <vector>

#include "share/service/share_store.h"

namespace vexa::service {

std::string EscapeHtml(const std::string& text);

// The path of a build's page on the service.
std::string BuildPagePath(long long id);

// `root` is the service's own address ("http://host:port"), for the links.
std::string OverviewPage(const std::vector<StoredShare>& shares, const std::string& root);
// With `plannerLink`, the page offers 在配装器中打开: the web planner (under /planner/) with the
// build's pieces, weapon slots, charm and decorations in its address (PlannerLinkOf).
std::string BuildPage(const StoredShare& share, const std::string& root, bool plannerLink = false);

// The web planner's address that saves `build` among the player's builds.
std::string PlannerLinkOf(const SharedBuild& build);
std::string NotFoundPage();
// Said while the database cannot be reached (status 503).
std::string UnavailablePage();

}  // namespace vexa::service
