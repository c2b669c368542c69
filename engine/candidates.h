// Candidate selection: which armour pieces and decorations a search may use. What it needs of
// the player's data is read once (ReadPlayerLists, on the thread that owns the database); the
// candidates are then made from the catalogue and those lists alone, on any thread.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/match_condition.h"
#include "store/shared_types.h"
#include "store/user_rows.h"

namespace vexa {

struct ArmourPiece;
class CMatchDatabase;
class GameCatalogue;
struct SkillPointTables;

// Each candidate list holds at most this many IDs; further rows are not taken.
constexpr int kMaxCandidates = 500;

struct CandidateLists {
  std::array<int, kPartCount> FixedParts{};                   // part has FixedList rows
  std::array<std::vector<int>, kPartCount> Candidates;        // passed the filters
  std::array<std::vector<int>, kPartCount> PrunedCandidates;  // what the search combines
  std::vector<int> RelevantDecos;                             // ascending, IDs below 200
  StoneSpec Stone;                                            // the charm of the search
};

// What a search reads of the player's data.
struct PlayerLists {
  std::array<int, kPartCount> FixedParts{};  // 1 for a part with pieces on the fixed list
  std::vector<ListedPiece> Fixed;            // the fixed list, in row order
  std::vector<ListedPiece> Excluded;         // the excluded list
  // The excluded list could not be read: every piece then counts as excluded, as IsExcluded
  // answers after a failure.
  bool ExcludedUnreadable = false;
  StoneSpec Charm;        // the charm of the search (none when not used, or none is marked)
  std::string CharmName;  // its name as the player gave it, GBK; empty for none

  bool HasFixed() const;
  bool HasExcluded() const { return ExcludedUnreadable || !Excluded.empty(); }
};

// Reads the fixed parts, the excluded list, the charm in use (when `useStone` is 1) and the
// fixed list, in this order; failing queries report themselves.
PlayerLists ReadPlayerLists(CMatchDatabase& db, int useStone);

// Whether a piece of `part` may be worn in the search: occupation, sex, rarity cap, the excluded
// list, and the arena rule for heads.
bool PassesFilters(const ArmourPiece& piece, int part, const MatchCondition& condition,
                   const PlayerLists& player);

// Filters every armour piece of the catalogue by occupation, sex, rarity, the fixed and excluded
// lists and the arena rule, and takes the charm.
void BuildCandidates(const GameCatalogue& catalogue, const PlayerLists& player,
                     const MatchCondition& condition, CandidateLists& lists);

// The charm of a search, as stored: the one marked in use when `useStone` is 1 and one is
// marked, otherwise none. A failing query has reported itself and gives none.
std::optional<StoredCharm> CharmInUse(CMatchDatabase& db, int useStone);

// Keeps the pieces that move some requested skill toward its threshold, and body-doubling
// pieces; collects the helpful decorations; appends the fixed pieces untested.
void PruneCandidates(const SkillPointTables& tables, const std::vector<RequestedSkill>& skills,
                     const PlayerLists& player, CandidateLists& lists);

// Decorations 0..199 whose points move some requested skill toward its threshold, ascending.
std::vector<int> FindRelevantDecos(const SkillPointTables& tables,
                                   const std::vector<RequestedSkill>& skills);

// Looks each name up; positions follow the names, a name without a row is not Found.
std::vector<RequestedSkill> ResolveSkills(const GameCatalogue& catalogue,
                                          const std::vector<std::string>& names);

}  // namespace vexa
