#include "engine/extra_skills.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "engine/search_inputs.h"
#include "engine/search_run.h"
#include "engine/second_core.h"
#include "engine/skill_point_tables.h"
#include "store/catalogue.h"

namespace vexa {
namespace {

// A system's positive tiers, lowest first, each by a name that resolves to it.
struct SystemTiers {
  int System = 0;
  std::vector<ExtraSkill> Tiers;
};

std::vector<SystemTiers> CandidateSystems(const GameCatalogue& catalogue,
                                          const std::vector<std::string>& requested) {
  std::set<int> named;
  for (const std::string& name : requested) {
    if (const Skill* skill = catalogue.FindSkill(name)) named.insert(skill->System);
  }
  std::map<int, std::map<int, std::string>> tiers;  // system -> threshold -> name
  for (const Skill& skill : catalogue.Skills()) {
    if (skill.Threshold <= 0 || skill.System == BODY_DOUBLER_SYSTEM) continue;
    if (skill.System < 0 || skill.System >= kSkillSystemLimit) continue;
    if (named.count(skill.System)) continue;
    // The trial names the skill; a name that another row took first would ask for that row.
    const Skill* resolved = catalogue.FindSkill(skill.Name);
    if (resolved != &skill) continue;
    tiers[skill.System].emplace(skill.Threshold, skill.Name);  // the first row of a tier stays
  }
  std::vector<SystemTiers> systems;
  for (const auto& [system, byThreshold] : tiers) {
    SystemTiers entry;
    entry.System = system;
    for (const auto& [threshold, name] : byThreshold)
      entry.Tiers.push_back({name, system, threshold});
    systems.push_back(std::move(entry));
  }
  return systems;
}

// The most points toward `system` that any build of the trial's candidates could have: the
// best piece of each part with its slots holding the best decorations, a body-doubling piece
// counting the best body once more, the charm and the weapon.
long long Reach(const SkillPointTables& tables, const SearchInputs& inputs, int system) {
  std::array<long long, kMaxSlots + 1> bySize{}, fill{};
  for (int d : inputs.Lists.RelevantDecos) {
    const int size = tables.Decos[d].SlotNum;
    if (size >= 1 && size <= kMaxSlots) {
      bySize[size] = std::max<long long>(bySize[size], tables.DecoPoints[d][system]);
    }
  }
  for (int slots = 1; slots <= kMaxSlots; ++slots) {
    for (int size = 1; size <= slots; ++size) {
      fill[slots] = std::max(fill[slots], bySize[size] + fill[slots - size]);
    }
  }
  auto slotsOf = [&](int part, int id) {
    return std::clamp(tables.EquipSlotNum[part][id], 0, kMaxSlots);
  };
  auto valid = [](int id) { return id >= 0 && id < kEquipIdLimit; };
  long long body = 0;
  for (int id : inputs.Lists.PrunedCandidates[kBody]) {
    if (valid(id))
      body = std::max(body, tables.EquipPoints[kBody][id][system] + fill[slotsOf(kBody, id)]);
  }
  long long reach = body;
  for (int part = 0; part < kPartCount; ++part) {
    if (part == kBody) continue;
    long long best = 0;
    for (int id : inputs.Lists.PrunedCandidates[part]) {
      if (!valid(id)) continue;
      const long long own =
          tables.IsBodyDoubler(part, id) ? body : tables.EquipPoints[part][id][system];
      best = std::max(best, own + fill[slotsOf(part, id)]);
    }
    reach += best;
  }
  const StoneSpec& stone = inputs.Lists.Stone;
  if (stone.SkillRankID1 == system) reach += stone.SkillRankPoint1;
  if (stone.SkillRankID2 == system) reach += stone.SkillRankPoint2;
  reach += fill[std::clamp(stone.SlotNum, 0, kMaxSlots)];
  reach += fill[std::clamp(inputs.Condition.WeaponSlotNum, 0, kMaxSlots)];
  return reach;
}

}  // namespace

ExtraSkillsOutcome FindExtraSkills(const GameCatalogue& catalogue, const SkillPointTables& tables,
                                   const MatchCondition& condition, const PlayerLists& player,
                                   const std::atomic<bool>& stop,
                                   const ExtraSkillsProgress& progress) {
  ExtraSkillsOutcome outcome;
  // The trial's added skill must be one the engine still reads.
  if (condition.SkillNames.size() >= size_t{kMaxRequestedSkills}) {
    outcome.Completed = true;
    return outcome;
  }
  const std::vector<SystemTiers> systems = CandidateSystems(catalogue, condition.SkillNames);
  outcome.Systems = static_cast<int>(systems.size());
  std::vector<std::optional<ExtraSkill>> best(systems.size());
  std::atomic<size_t> next{0};
  std::atomic<int> trials{0};
  std::mutex progressMutex;
  int done = 0;

  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < systems.size();) {
      if (stop.load()) return;
      const SystemTiers& system = systems[i];
      MatchCondition trial = condition;
      trial.SkillNames.push_back(system.Tiers.front().Name);
      const SearchInputs inputs = MakeSearchInputs(catalogue, tables, trial, player);
      const long long reach = Reach(tables, inputs, system.System);
      // The tiers differ only in the threshold of the last skill; those above the reach are
      // left out.
      std::vector<int> thresholds;
      for (const ExtraSkill& tier : system.Tiers) {
        if (tier.Threshold <= reach) thresholds.push_back(tier.Threshold);
      }
      if (!thresholds.empty()) {
        trials.fetch_add(1);
        // The tiers at or under the reach are the first of the list.
        const int found = HighestThresholdFound(tables, inputs, thresholds, stop);
        if (found >= 0) best[i] = system.Tiers[found];
      }
      if (progress) {
        std::lock_guard<std::mutex> lock(progressMutex);
        progress(++done, static_cast<int>(systems.size()), best[i] ? &*best[i] : nullptr);
      }
    }
  };
  const bool twoCores = HasSecondCore();
  std::thread helper;
  if (twoCores && systems.size() > 1) helper = std::thread(work);
  work();
  if (helper.joinable()) helper.join();

  outcome.Completed = !stop.load();
  outcome.Trials = trials.load();
  for (std::optional<ExtraSkill>& skill : best) {
    if (skill) outcome.Skills.push_back(std::move(*skill));
  }
  // An empty list has two causes that the player mends differently: no room for one more
  // skill, or a request that finds nothing to begin with. One more search tells them apart.
  const Skill* last = outcome.Completed && outcome.Skills.empty() && !condition.SkillNames.empty()
                          ? catalogue.FindSkill(condition.SkillNames.back())
                          : nullptr;
  if (last) {
    const SearchInputs inputs = MakeSearchInputs(catalogue, tables, condition, player);
    trials.fetch_add(1);
    const int found = HighestThresholdFound(tables, inputs, {last->Threshold}, stop);
    outcome.Completed = !stop.load();
    outcome.Trials = trials.load();
    outcome.RequestFits = found >= 0 || !outcome.Completed;
  }
  return outcome;
}

}  // namespace vexa
