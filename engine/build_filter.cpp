/*
 * Turns the skills to avoid into a short sorted list of bounds per skill system, then judges a
 * build by adding up points and comparing them with those bounds. The constructor prepares the
 * bounds, their index by system and, when a floor is set, a table of piece values; the const
 * methods only read them. TotalsOf sums pieces and charm into one total per bound, and PlanAvoids
 * lays one plan's decorations on top, so a caller with many plans pays for the pieces once. The
 * tables given to later calls must agree with those given to the constructor, which decided from
 * them which bounds decorations can move.
 */
#include "engine/build_filter.h"

#include <algorithm>

#include "engine/skill_point_tables.h"
#include "store/catalogue.h"

namespace vexa {
namespace {

// Plans place few kinds of decoration; more kinds go to a slower list.
constexpr size_t kMaxPlanSystems = 8;

bool InTables(int part, int id) {
  return part >= 0 && part < kPartCount && id >= 0 && id < kEquipIdLimit;
}

}  // namespace

// The order of steps matters: limits_ must be complete before limitOfSystem_ and touched_ are
// filled, because an insertion into the sorted list shifts the indexes they hold.
BuildFilter::BuildFilter(const GameCatalogue& catalogue, const SkillPointTables& tables,
                         const MatchCondition& condition,
                         const std::vector<RequestedSkill>& requested,
                         const std::vector<int>& relevantDecos) {
  // Finds the system's limit by binary search, or inserts an open one at its sorted place. The
  // reference holds only until the next insertion, which may move the elements, so it is used at
  // once.
  auto limitOf = [this](int system) -> Limit& {
    auto at = std::lower_bound(limits_.begin(), limits_.end(), system,
                               [](const Limit& l, int s) { return l.System < s; });
    if (at == limits_.end() || at->System != system) at = limits_.insert(at, Limit{system});
    return *at;
  };
  // Folds the skills of one system into one limit by keeping the thresholds nearest zero, since a
  // total beyond a farther one is beyond the nearer too: 10 and 15 leave AtLeast 10, -10 and -15
  // leave AtMost -10. The range test also protects limitOfSystem_, which is indexed by system.
  auto avoid = [&limitOf](const Skill& skill) {
    if (skill.System <= 0 || skill.System >= kSkillSystemLimit || skill.Threshold == 0) return;
    Limit& limit = limitOf(skill.System);
    if (skill.Threshold > 0) {
      limit.AtLeast = std::min(limit.AtLeast, skill.Threshold);
    } else {
      limit.AtMost = std::max(limit.AtMost, skill.Threshold);
    }
  };
  if (condition.Filters.AvoidNegative) {
    for (const Skill& skill : catalogue.Skills()) {
      const bool requestedSystem = std::any_of(
          requested.begin(), requested.end(),
          [&skill](const RequestedSkill& r) { return r.Found && r.System == skill.System; });
      // Only this sweep spares requested systems. A skill named in the loop below is avoided even
      // when its system is requested.
      if (skill.Threshold < 0 && !requestedSystem) avoid(skill);
    }
  }
  for (const std::string& name : condition.Filters.AvoidSkillNames) {
    if (const Skill* skill = catalogue.FindSkill(name)) avoid(*skill);
  }
  limitOfSystem_.fill(-1);
  for (size_t i = 0; i < limits_.size(); ++i) {
    limitOfSystem_[limits_[i].System] = static_cast<int>(i);
    const bool touched = std::any_of(relevantDecos.begin(), relevantDecos.end(), [&](int d) {
      return d >= 0 && d < kDecoIdLimit && tables.DecoPoints[d][limits_[i].System] != 0;
    });
    if (touched) touched_.push_back(static_cast<int>(i));
  }
  decorationsMatter_ = !touched_.empty();

  floors_.MinDefence = condition.Filters.MinDefence;
  floors_.MinResistance = condition.Filters.MinResistance;
  checksFloors_ = FloorsDefence();
  for (int r = 0; r < kResistanceCount; ++r) checksFloors_ = checksFloors_ || FloorsResistance(r);
  if (checksFloors_) {
    // Copied once so that ReachesFloors needs no catalogue lookup per build. IDs without a row
    // keep zeros, and with no floor set the vectors stay empty and are never read.
    for (int part = 0; part < kPartCount; ++part) {
      pieces_[part].resize(kEquipIdLimit);
      for (int id = 0; id < kEquipIdLimit; ++id) {
        if (const ArmourPiece* piece = catalogue.FindPiece(part, id)) {
          pieces_[part][id] = {piece->OriginDef, piece->Resistances};
        }
      }
    }
  }
}

std::vector<int> BuildFilter::LimitedSystems() const {
  std::vector<int> systems;
  for (const Limit& limit : limits_) systems.push_back(limit.System);
  return systems;
}

bool BuildFilter::ReachesFloors(const std::array<int, kPartCount>& equipIds) const {
  if (!checksFloors_) return true;
  long long defence = 0;
  std::array<long long, kResistanceCount> resistances{};
  for (int part = 0; part < kPartCount; ++part) {
    const int id = equipIds[part];
    if (!InTables(part, id)) continue;
    const PieceValues& values = pieces_[part][id];
    defence += values.Defence;
    for (int r = 0; r < kResistanceCount; ++r) resistances[r] += values.Resistances[r];
  }
  // A total equal to its floor passes: with a floor of 300, 300 is kept and 299 is refused.
  if (defence < floors_.MinDefence) return false;
  for (int r = 0; r < kResistanceCount; ++r) {
    if (resistances[r] < floors_.MinResistance[r]) return false;
  }
  return true;
}

BuildFilter::BaseTotals BuildFilter::TotalsOf(const SkillPointTables& tables,
                                              const std::array<int, kPartCount>& equipIds,
                                              const StoneSpec& stone) const {
  BaseTotals base;
  base.Values.assign(limits_.size(), 0);
  const int bodyId = equipIds[kBody];
  const bool bodyInTables = InTables(kBody, bodyId);
  for (size_t i = 0; i < limits_.size(); ++i) {
    const int system = limits_[i].System;
    long long total = 0;
    for (int part = 0; part < kPartCount; ++part) {
      const int id = equipIds[part];
      if (!InTables(part, id)) continue;
      // A doubling piece gives the body's points in place of its own. A body with 5 points worn
      // with two doublers makes 15; if the body ID is outside the tables, the doublers add
      // nothing.
      if (part != kBody && tables.BodyDoubler[part][id]) {
        if (bodyInTables) total += tables.EquipPoints[kBody][bodyId][system];
      } else {
        total += tables.EquipPoints[part][id][system];
      }
    }
    // Two separate tests, so a charm naming the same system twice adds both its points.
    if (stone.SkillRankID1 == system) total += stone.SkillRankPoint1;
    if (stone.SkillRankID2 == system) total += stone.SkillRankPoint2;
    base.Values[i] = total;
  }
  // A system no decoration touches has the same total under every plan.
  std::vector<bool> touched(limits_.size(), false);
  for (int i : touched_) touched[i] = true;
  for (size_t i = 0; i < limits_.size(); ++i) {
    // A touched system is not judged yet, because decorations can still move its total either way:
    // 12 against an AtLeast of 10 is no longer refused once a decoration takes 3 away.
    if (!touched[i] && Refuses(limits_[i], base.Values[i])) base.Refused = true;
  }
  return base;
}

// `base` must come from TotalsOf of this same filter, since its values are read by index into
// limits_.
bool BuildFilter::PlanAvoids(const SkillPointTables& tables, const BaseTotals& base,
                             const DecoPlanEntries& plan) const {
  if (base.Refused) return false;
  if (touched_.empty()) return true;
  // What the plan's decorations add to the limited systems they touch.
  std::array<long long, 2 * kMaxPlanSystems> added{};
  std::array<int, 2 * kMaxPlanSystems> at{};
  size_t count = 0;
  std::vector<std::pair<int, long long>> more;  // past the array, for a plan of many kinds
  // Gathers points per limit in a small array, which spares most plans a heap allocation. Once the
  // array is full, a new limit goes to `more`, where it may appear several times; the closing loop
  // adds up every entry.
  auto add = [&](int system, long long points) {
    if (system <= 0 || system >= kSkillSystemLimit || limitOfSystem_[system] < 0) return;
    const int limit = limitOfSystem_[system];
    for (size_t k = 0; k < count; ++k) {
      if (at[k] == limit) {
        added[k] += points;
        return;
      }
    }
    if (count < at.size()) {
      at[count] = limit;
      added[count++] = points;
    } else {
      more.emplace_back(limit, points);
    }
  };
  for (const DecoPlanEntry& entry : plan) {
    // The last three digits of Key are the decoration ID and the digits above them a factor on its
    // points. Key 3012 with Count 2 counts decoration 12 six times; key 12 with Count 2 counts it
    // twice.
    const int d = entry.Key % 1000;
    if (d < 0 || d >= kDecoIdLimit) continue;
    const long long placed =
        static_cast<long long>(entry.Count) * (entry.Key > 1000 ? entry.Key / 1000 : 1);
    const DecoInfo& info = tables.Decos[d];
    // Placing a decoration adds its points in its first system, then in its second.
    for (int system : {info.SkillRankID1, info.SkillRankID2}) {
      if (system > 0 && system < kSkillSystemLimit)
        add(system, placed * tables.DecoPoints[d][system]);
    }
  }
  for (int i : touched_) {
    long long total = base.Values[i];
    for (size_t k = 0; k < count; ++k) {
      if (at[k] == i) total += added[k];
    }
    for (const auto& [limit, points] : more) {
      if (limit == i) total += points;
    }
    if (Refuses(limits_[i], total)) return false;
  }
  return true;
}

bool BuildFilter::Avoids(const SkillPointTables& tables,
                         const std::array<int, kPartCount>& equipIds, const StoneSpec& stone,
                         const DecoPlanEntries& plan) const {
  return PlanAvoids(tables, TotalsOf(tables, equipIds, stone), plan);
}

// An empty `plans` gives an empty result, which says nothing about the bare build; PlanAvoids with
// an empty plan judges that.
std::vector<DecoPlanEntries> BuildFilter::AvoidingPlans(
    const SkillPointTables& tables, const std::array<int, kPartCount>& equipIds,
    const StoneSpec& stone, const std::vector<DecoPlanEntries>& plans) const {
  std::vector<DecoPlanEntries> passing;
  const BaseTotals base = TotalsOf(tables, equipIds, stone);
  for (const DecoPlanEntries& plan : plans) {
    if (PlanAvoids(tables, base, plan)) passing.push_back(plan);
  }
  return passing;
}

}  // namespace vexa
