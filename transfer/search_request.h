// A search request as a text, so that it can be kept (saved and recent searches in user.db, a
// backup) and read back: the picked skills, the options, the further conditions and how the
// builds are listed. The text is JSON in UTF-8 with a version; a reader takes the fields it
// knows, ignores others (a later release may add some), and refuses what is not a request.
#pragma once

#include <string>
#include <vector>

#include "engine/match_condition.h"
#include "engine/match_engine.h"
#include "engine/strongest_builds.h"
#include "store/status.h"

namespace vexa {

class GameCatalogue;

struct SearchRequest {
  MatchCondition Condition;  // SkillNames GBK
  SearchRanking Ranking = SearchRanking::SearchOrder;
  RankKey Key = RankKey::Defence;  // with Ranking Defence

  bool operator==(const SearchRequest&) const = default;
};

// The names of the ranking keys, as the command line and the request text write them:
// "defence", "final-defence", "free-slots", "decorations", "fire", "water", "ice", "thunder",
// "dragon".
const std::vector<std::string>& RankKeyNames();
const std::string& RankKeyName(RankKey key);
// False when `name` is no key's.
bool RankKeyNamed(const std::string& name, RankKey& key);

// The request's text. Skill names that are not GBK text of the catalogue's cannot be written
// and are left out.
std::string RequestText(const SearchRequest& request);

// The request of a text written by RequestText (by this release or another); Invalid with the
// reason (GBK) when it is none, or names a skill the catalogue lacks.
Result<SearchRequest> ReadRequestText(const GameCatalogue& catalogue, const std::string& text);

// A line saying what the request asks for (GBK), for lists of saved and recent searches: the
// skills, then what differs from the defaults.
std::string RequestSummary(const SearchRequest& request);

}  // namespace vexa
