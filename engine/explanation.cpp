#include "engine/explanation.h"

#include <algorithm>
#include <array>
#include <climits>
#include <thread>

#include "engine/candidates.h"
#include "engine/search_inputs.h"
#include "engine/search_run.h"
#include "engine/second_core.h"
#include "engine/skill_point_tables.h"
#include "engine/strongest_builds.h"

namespace vexa {
namespace {

// How many builds the search of `trial` finds; 0 when stopped.
int BuildsFound(const SkillPointTables& tables, const SearchInputs& trial,
                const std::atomic<bool>& stop) {
  const SearchOutcome outcome = RunSearch(tables, trial, stop, {});
  return outcome.Completed ? static_cast<int>(outcome.Results.size()) : 0;
}

// Whether the search of `inputs` with `charm` in place of its own finds a build. Not when stopped.
bool FindsBuilds(const SkillPointTables& tables, const SearchInputs& inputs, const StoneSpec& charm,
                 const std::atomic<bool>& stop) {
  SearchInputs trial = inputs;
  trial.Lists.Stone = charm;
  // The condition as run already holds its weapon slots.
  trial.Condition.AutoWeaponSlots = false;
  return BuildsFound(tables, trial, stop) > 0;
}

// The single changes of the conditions that find builds, in the order of Lever.
std::vector<LeverFinding> FindLevers(const GameCatalogue& catalogue, const SkillPointTables& tables,
                                     const SearchInputs& inputs, const std::atomic<bool>& stop) {
  std::vector<LeverFinding> found;
  auto tryCondition = [&](const MatchCondition& condition, const PlayerLists& player) {
    return BuildsFound(tables, MakeSearchInputs(catalogue, tables, condition, player), stop);
  };
  const MatchCondition& ran = inputs.Condition;
  for (int cap = ran.RareLevelCap + 1; cap <= kHighestRarity && !stop.load(); ++cap) {
    MatchCondition condition = ran;
    condition.RareLevelCap = cap;
    if (const int builds = tryCondition(condition, inputs.Player)) {
      found.push_back({Lever::RarityCap, cap, builds});
      break;
    }
  }
  if (!ran.AutoWeaponSlots && !ran.NoDecorations) {
    for (int slots = ran.WeaponSlotNum + 1; slots <= kMaxSlots && !stop.load(); ++slots) {
      MatchCondition condition = ran;
      condition.WeaponSlotNum = slots;
      if (const int builds = tryCondition(condition, inputs.Player)) {
        found.push_back({Lever::WeaponSlots, slots, builds});
        break;
      }
    }
  }
  if (ran.ExcludeArena == 1) {
    MatchCondition condition = ran;
    condition.ExcludeArena = 0;
    if (const int builds = tryCondition(condition, inputs.Player)) {
      found.push_back({Lever::ArenaArmour, 0, builds});
    }
  }
  if (inputs.Player.HasFixed()) {
    PlayerLists player = inputs.Player;
    player.FixedParts.fill(0);
    player.Fixed.clear();
    if (const int builds = tryCondition(ran, player)) {
      found.push_back({Lever::WithoutFixedList, 0, builds});
    }
  }
  if (inputs.Player.HasExcluded()) {
    PlayerLists player = inputs.Player;
    player.Excluded.clear();
    player.ExcludedUnreadable = false;
    if (const int builds = tryCondition(ran, player)) {
      found.push_back({Lever::WithoutExcludedList, 0, builds});
    }
  }
  if (ran.Filters.Any() && !stop.load()) {
    MatchCondition condition = ran;
    condition.Filters = {};
    if (const int builds = tryCondition(condition, inputs.Player)) {
      found.push_back({Lever::WithoutFilters, 0, builds});
    }
  }
  return found;
}

// The pieces a part may take in the search: its candidates, or its fixed pieces.
const std::vector<int>& PiecesOf(const CandidateLists& lists, int part) {
  return lists.FixedParts[part] ? lists.PrunedCandidates[part] : lists.Candidates[part];
}

// The most points of one skill that decorations put into a holder of 0..3 slots.
std::array<long long, kMaxSlots + 1> BestFills(const SkillPointTables& tables,
                                               const std::vector<int>& decos, int system) {
  std::array<long long, kMaxSlots + 1> bySize{};  // the best decoration of each size
  for (int d : decos) {
    const int size = tables.Decos[d].SlotNum;
    if (size >= 1 && size <= kMaxSlots) {
      bySize[size] = std::max<long long>(bySize[size], tables.DecoPoints[d][system]);
    }
  }
  std::array<long long, kMaxSlots + 1> fill{};
  for (int slots = 1; slots <= kMaxSlots; ++slots) {
    for (int size = 1; size <= slots; ++size) {
      fill[slots] = std::max(fill[slots], bySize[size] + fill[slots - size]);
    }
  }
  return fill;
}

SkillReach ReachOf(const SkillPointTables& tables, const CandidateLists& lists,
                   const RequestedSkill& skill, const std::string& name, int weaponSlots,
                   bool decorations) {
  const bool positive = skill.Threshold > 0;
  // Points counted so that more is better: a negative skill wants as few as it can get.
  const long long sign = positive ? 1 : -1;
  std::array<long long, kMaxSlots + 1> fill{};
  if (positive && decorations) fill = BestFills(tables, lists.RelevantDecos, skill.System);
  auto valid = [](int id) { return id >= 0 && id < kEquipIdLimit; };
  auto points = [&](int part, int id) -> long long {
    return valid(id) ? sign * tables.EquipPoints[part][id][skill.System] : 0;
  };
  auto fillOf = [&](int part, int id) {
    return valid(id) ? fill[std::clamp(tables.EquipSlotNum[part][id], 0, kMaxSlots)] : 0;
  };
  auto charm = [&]() -> long long {
    const StoneSpec& stone = lists.Stone;
    long long own = 0;
    if (stone.SkillRankID1 == skill.System) own += stone.SkillRankPoint1;
    if (stone.SkillRankID2 == skill.System) own += stone.SkillRankPoint2;
    return sign * own + fill[std::clamp(stone.SlotNum, 0, kMaxSlots)] +
           fill[std::clamp(weaponSlots, 0, kMaxSlots)];
  };

  // For each body: its points and decorations, and for every other part the better of its best
  // own piece and a body-doubling piece (which counts the body's points and decorations again).
  long long best = LLONG_MIN;
  std::vector<int> bodies = PiecesOf(lists, kBody);
  if (bodies.empty()) bodies.push_back(0);  // a free body part holds nothing
  for (int body : bodies) {
    const long long bodyValue = points(kBody, body) + fillOf(kBody, body);
    long long total = bodyValue + charm();
    for (int part : {kHead, kArm, kWaist, kLeg}) {
      long long partBest = PiecesOf(lists, part).empty() ? 0 : LLONG_MIN;
      for (int id : PiecesOf(lists, part)) {
        const long long own = tables.IsBodyDoubler(part, id) ? bodyValue + fillOf(part, id)
                                                             : points(part, id) + fillOf(part, id);
        partBest = std::max(partBest, own);
      }
      total += partBest;
    }
    best = std::max(best, total);
  }

  SkillReach reach;
  reach.Name = name;
  reach.Threshold = skill.Threshold;
  reach.Best = sign * best;
  // `best` is counted so that more is better, as the threshold is here.
  reach.Reachable = skill.Threshold != 0 && best >= sign * skill.Threshold;
  return reach;
}

// Each requested skill left out in turn, while at least two remain (fewer is no search).
std::vector<SkillDrop> FindDrops(const GameCatalogue& catalogue, const SkillPointTables& tables,
                                 const SearchInputs& inputs, const std::atomic<bool>& stop) {
  std::vector<SkillDrop> found;
  const MatchCondition& ran = inputs.Condition;
  if (ran.SkillNames.size() < 3) return found;
  for (size_t k = 0; k < ran.SkillNames.size() && !stop.load(); ++k) {
    MatchCondition condition = ran;
    condition.SkillNames.erase(condition.SkillNames.begin() + static_cast<long>(k));
    const int builds =
        BuildsFound(tables, MakeSearchInputs(catalogue, tables, condition, inputs.Player), stop);
    if (builds > 0) found.push_back({ran.SkillNames[k], builds});
  }
  return found;
}

}  // namespace

bool BuildsMayExist(const NoBuildExplanation& explanation) {
  return explanation.AllPiecesBuilds > 0 || !explanation.AllPiecesExact;
}

NoBuildExplanation ExplainNoBuilds(const GameCatalogue& catalogue, const SkillPointTables& tables,
                                   const SearchInputs& inputs, const std::atomic<bool>& stop) {
  NoBuildExplanation explanation;
  const MatchCondition& condition = inputs.Condition;
  const CandidateLists& lists = inputs.Lists;
  const std::vector<RequestedSkill>& skills = inputs.Skills;
  // The count among every wearable piece is as long as all the trials below together on a
  // wide request, and independent of them: it runs beside them when there is a second core.
  StrongestCount allPieces;
  auto countAllPieces = [&] {
    allPieces =
        CountStrongestBuilds(catalogue, tables, inputs, kCountJudgeBudget, nullptr, stop, {});
  };
  // Joined also when a trial throws (std::jthread is not in every standard library the core is
  // built with).
  struct Joined {
    std::thread Thread;
    ~Joined() {
      if (Thread.joinable()) Thread.join();
    }
  } counting;
  if (HasSecondCore()) {
    counting.Thread = std::thread(countAllPieces);
  } else {
    countAllPieces();
  }
  for (size_t k = 0; k < skills.size(); ++k) {
    explanation.Skills.push_back(ReachOf(tables, lists, skills[k], condition.SkillNames[k],
                                         condition.WeaponSlotNum, !condition.NoDecorations));
  }

  explanation.Drops = FindDrops(catalogue, tables, inputs, stop);
  explanation.Levers = FindLevers(catalogue, tables, inputs, stop);

  // A charm one point better in a skill (where it has a place for it), or with one slot more.
  for (size_t k = 0; k < skills.size(); ++k) {
    if (!skills[k].Found || skills[k].Threshold <= 0) continue;
    StoneSpec charm = lists.Stone;
    if (charm.StoneLevel == "0") charm.StoneLevel = "1";
    if (charm.SkillRankID1 == skills[k].System || charm.SkillRankID1 == 0) {
      charm.SkillRankID1 = skills[k].System;
      ++charm.SkillRankPoint1;
    } else if (charm.SkillRankID2 == skills[k].System || charm.SkillRankID2 == 0) {
      charm.SkillRankID2 = skills[k].System;
      ++charm.SkillRankPoint2;
    } else {
      continue;  // the charm has no place for a third skill
    }
    if (FindsBuilds(tables, inputs, charm, stop)) {
      explanation.CharmPointFinds.push_back(condition.SkillNames[k]);
    }
  }
  if (lists.Stone.SlotNum < kMaxSlots && !condition.NoDecorations) {
    StoneSpec charm = lists.Stone;
    if (charm.StoneLevel == "0") charm.StoneLevel = "1";
    ++charm.SlotNum;
    explanation.CharmSlotFinds = FindsBuilds(tables, inputs, charm, stop);
  }
  if (counting.Thread.joinable()) counting.Thread.join();
  explanation.AllPiecesBuilds = allPieces.Builds;
  explanation.AllPiecesExact = allPieces.Exact;
  return explanation;
}

}  // namespace vexa
