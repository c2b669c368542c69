#include "engine/build_filter.h"

#include <algorithm>

#include "engine/skill_point_tables.h"
#include "store/catalogue.h"

namespace vexa {
namespace {

bool InTables(int part, int id) {
  return part >= 0 && part < kPartCount && id >= 0 && id < kEquipIdLimit;
}

}  // namespace

BuildFilter::BuildFilter(const GameCatalogue& catalogue, const SkillPointTables& tables,
                         const MatchCondition& condition,
                         const std::vector<RequestedSkill>& requested,
                         const std::vector<int>& relevantDecos) {
  auto limitOf = [this](int system) -> Limit& {
    auto at = std::lower_bound(limits_.begin(), limits_.end(), system,
                               [](const Limit& l, int s) { return l.System < s; });
    if (at == limits_.end() || at->System != system) at = limits_.insert(at, Limit{system});
    return *at;
  };
  auto avoid = [&limitOf](const Skill& skill) {
    if (skill.System <= 0 || skill.System >= kSkillSystemLimit || skill.Threshold == 0) return;
    Limit& limit = limitOf(skill.System);
    if (skill.Threshold > 0) {
      limit.AtLeast = std::min(limit.AtLeast, skill.Threshold);
    } else {
      limit.AtMost = std::max(limit.AtMost, skill.Threshold);
    }
  };
  if (condition.AvoidNegative) {
    for (const Skill& skill : catalogue.Skills()) {
      const bool requestedSystem = std::any_of(
          requested.begin(), requested.end(),
          [&skill](const RequestedSkill& r) { return r.Found && r.System == skill.System; });
      if (skill.Threshold < 0 && !requestedSystem) avoid(skill);
    }
  }
  for (const std::string& name : condition.AvoidSkillNames) {
    if (const Skill* skill = catalogue.FindSkill(name)) avoid(*skill);
  }
  for (int d : relevantDecos) {
    if (d < 0 || d >= kDecoIdLimit) continue;
    for (const Limit& limit : limits_) {
      if (tables.DecoPoints[d][limit.System] != 0) decorationsMatter_ = true;
    }
  }

  floors_.MinDefence = condition.MinDefence;
  floors_.MinResistance = condition.MinResistance;
  checksFloors_ = FloorsDefence();
  for (int r = 0; r < kResistanceCount; ++r) checksFloors_ = checksFloors_ || FloorsResistance(r);
  if (checksFloors_) {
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
  if (defence < floors_.MinDefence) return false;
  for (int r = 0; r < kResistanceCount; ++r) {
    if (resistances[r] < floors_.MinResistance[r]) return false;
  }
  return true;
}

bool BuildFilter::Avoids(const SkillPointTables& tables,
                         const std::array<int, kPartCount>& equipIds, const StoneSpec& stone,
                         const DecoPlanEntries& plan) const {
  const int bodyId = equipIds[kBody];
  const bool bodyInTables = InTables(kBody, bodyId);
  for (const Limit& limit : limits_) {
    const int system = limit.System;
    long long total = 0;
    for (int part = 0; part < kPartCount; ++part) {
      const int id = equipIds[part];
      if (!InTables(part, id)) continue;
      if (part != kBody && tables.BodyDoubler[part][id]) {
        if (bodyInTables) total += tables.EquipPoints[kBody][bodyId][system];
      } else {
        total += tables.EquipPoints[part][id][system];
      }
    }
    if (stone.SkillRankID1 == system) total += stone.SkillRankPoint1;
    if (stone.SkillRankID2 == system) total += stone.SkillRankPoint2;
    for (const DecoPlanEntry& entry : plan) {
      const int d = entry.Key % 1000;
      if (d < 0 || d >= kDecoIdLimit) continue;
      const long long placed =
          static_cast<long long>(entry.Count) * (entry.Key > 1000 ? entry.Key / 1000 : 1);
      const DecoInfo& info = tables.Decos[d];
      // Placing a decoration adds its points in its first system, then in its second.
      if (info.SkillRankID1 == system) total += placed * tables.DecoPoints[d][system];
      if (info.SkillRankID2 == system) total += placed * tables.DecoPoints[d][system];
    }
    if (total >= limit.AtLeast || total <= limit.AtMost) return false;
  }
  return true;
}

std::vector<DecoPlanEntries> BuildFilter::AvoidingPlans(
    const SkillPointTables& tables, const std::array<int, kPartCount>& equipIds,
    const StoneSpec& stone, const std::vector<DecoPlanEntries>& plans) const {
  std::vector<DecoPlanEntries> passing;
  for (const DecoPlanEntries& plan : plans) {
    if (Avoids(tables, equipIds, stone, plan)) passing.push_back(plan);
  }
  return passing;
}

}  // namespace vexa
