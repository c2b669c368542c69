/*
 * Both database entry points end in MakeSearchInputs, which works on lists already read. One reads
 * them once; the other copies them for each stored charm and replaces just the charm. A failed
 * read marks the result Incomplete.
 */
#include "engine/search_inputs.h"

#include <utility>

#include "engine/skill_point_tables.h"
#include "store/match_database.h"

namespace vexa {

SearchInputs PrepareSearch(CMatchDatabase& db, const SkillPointTables& tables,
                           const MatchCondition& condition) {
  // Taken before the reads, so earlier failures don't count: 2 before and 3 after sets Incomplete,
  // 2 and 2 does not.
  const int failuresBefore = db.FailureCount();
  SearchInputs inputs =
      MakeSearchInputs(db.Catalogue(), tables, condition, ReadPlayerLists(db, condition.UseStone));
  inputs.Incomplete = db.FailureCount() != failuresBefore;
  return inputs;
}

std::vector<SearchInputs> PrepareCharmSearches(CMatchDatabase& db, const SkillPointTables& tables,
                                               const MatchCondition& condition,
                                               SearchInputs& prepared) {
  std::vector<StoredCharm> charms;
  if (db.ReadCharms(charms) != 0) {
    prepared.Incomplete = true;
    return {};
  }
  std::vector<SearchInputs> searches;
  searches.reserve(charms.size());
  for (const StoredCharm& charm : charms) {
    // A fresh copy each turn, since the call below consumes it.
    PlayerLists player = prepared.Player;
    player.Charm = charm.Stone;
    player.CharmName = charm.Name;
    searches.push_back(MakeSearchInputs(db.Catalogue(), tables, condition, std::move(player)));
    // MakeSearchInputs leaves this false, so a failure behind the shared lists must be carried
    // over.
    searches.back().Incomplete = prepared.Incomplete;
  }
  return searches;
}

SearchInputs MakeSearchInputs(const GameCatalogue& catalogue, const SkillPointTables& tables,
                              const MatchCondition& condition, PlayerLists player) {
  SearchInputs inputs;
  inputs.Condition = condition;
  if (inputs.Condition.AutoWeaponSlots) inputs.Condition.WeaponSlotNum = kMaxSlots;
  // Comes second so that it wins: with both flags set, 3 becomes 0.
  if (inputs.Condition.NoDecorations) inputs.Condition.WeaponSlotNum = 0;
  inputs.Player = std::move(player);
  BuildCandidates(catalogue, inputs.Player, inputs.Condition, inputs.Lists);
  inputs.Skills = ResolveSkills(catalogue, inputs.Condition.SkillNames);
  PruneCandidates(tables, inputs.Skills, inputs.Player, inputs.Lists);
  // Must precede BuildFilter, which then gets no decorations either.
  if (inputs.Condition.NoDecorations) inputs.Lists.RelevantDecos.clear();
  inputs.Filter =
      BuildFilter(catalogue, tables, inputs.Condition, inputs.Skills, inputs.Lists.RelevantDecos);
  return inputs;
}

}  // namespace vexa
