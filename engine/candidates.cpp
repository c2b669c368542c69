#include "engine/candidates.h"

#include <algorithm>
#include <array>

#include "engine/skill_point_tables.h"
#include "store/atoi.h"
#include "store/match_database.h"

namespace vexa {

std::vector<RequestedSkill> ResolveSkills(CMatchDatabase& db,
                                          const std::vector<std::string>& names) {
  std::vector<RequestedSkill> skills;
  for (const std::string& name : names) {
    if (skills.size() == kMaxRequestedSkills) break;
    RequestedSkill skill;
    CQueryResult rows;
    db.GetSkillByName(name, rows);
    if (rows.MoveNext()) {
      skill.System = AtoI(rows.GetField("SkillRankID"));
      skill.Threshold = AtoI(rows.GetField("SkillRankPoint"));
      skill.Found = true;
      // A system outside the tables cannot be looked up; such a skill is never reachable.
      if (skill.System < 0 || skill.System >= kSkillSystemLimit) skill = RequestedSkill{};
    }
    skills.push_back(skill);
  }
  return skills;
}

namespace {

// The excluded pieces of every part, read with one statement. When the list cannot be read the
// failure has been reported and every piece counts as excluded, as IsExcluded answers then.
struct ExcludedPieces {
  bool Unreadable = false;
  std::array<std::vector<int>, kPartCount> Ids;

  bool Contains(int part, int id) const {
    if (Unreadable) return true;
    const auto& ids = Ids[part];
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
};

ExcludedPieces ReadExcludedPieces(CMatchDatabase& db) {
  ExcludedPieces excluded;
  CQueryResult rows;
  if (db.GetExceptList(rows) != 0) {
    excluded.Unreadable = true;
    return excluded;
  }
  while (rows.MoveNext()) {
    const int part = AtoI(rows.GetField("EquipPart"));
    if (part < 0 || part >= kPartCount) continue;
    excluded.Ids[part].push_back(AtoI(rows.GetField("EquipID")));
  }
  return excluded;
}

}  // namespace

void BuildCandidates(CMatchDatabase& db, const MatchCondition& condition, CandidateLists& lists) {
  for (auto& list : lists.Candidates) list.clear();
  db.GetFixedParts(lists.FixedParts);
  const ExcludedPieces excluded = ReadExcludedPieces(db);

  for (int part = 0; part < kPartCount; ++part) {
    if (lists.FixedParts[part]) continue;
    CQueryResult rows;
    db.GetEquipFilterColumns(part, rows);
    while (rows.MoveNext()) {
      const std::string& occupatant = rows.GetField("Occupatant");
      if (condition.Occupation == 0 && occupatant == "2") continue;
      if (condition.Occupation == 1 && occupatant == "1") continue;
      const std::string& useSex = rows.GetField("UseSex");
      if (condition.Sex == 1 && useSex == "2") continue;
      if (condition.Sex == 0 && useSex == "1") continue;
      if (AtoI(rows.GetField("RareLevel")) > condition.RareLevelCap) continue;
      const int id = AtoI(rows.GetField("ID"));
      if (excluded.Contains(part, id)) continue;
      if (condition.ExcludeArena == 1 && part == kHead && id > 230) continue;
      if (lists.Candidates[part].size() < kMaxCandidates) lists.Candidates[part].push_back(id);
    }
  }

  lists.Stone = StoneSpec{};
  CQueryResult used;
  db.GetUsedDefStone(used);
  if (used.MoveNext() && condition.UseStone == 1) lists.Stone = StoneSpecOf(used);
}

namespace {

// Positive points toward a positive threshold, or negative points toward a negative one.
bool Helps(const int* points, const std::vector<RequestedSkill>& skills) {
  for (const RequestedSkill& skill : skills) {
    if (static_cast<long long>(points[skill.System]) * skill.Threshold > 0) return true;
  }
  return false;
}

}  // namespace

std::vector<int> FindRelevantDecos(const SkillPointTables& tables,
                                   const std::vector<RequestedSkill>& skills) {
  std::vector<int> relevant;
  for (int d = 0; d < kSearchDecoLimit; ++d) {
    if (Helps(tables.DecoPoints[d], skills)) relevant.push_back(d);
  }
  return relevant;
}

void PruneCandidates(CMatchDatabase& db, const SkillPointTables& tables,
                     const std::vector<RequestedSkill>& skills, CandidateLists& lists) {
  for (auto& list : lists.PrunedCandidates) list.clear();

  for (int part = 0; part < kPartCount; ++part) {
    for (int id : lists.Candidates[part]) {
      // IDs outside the tables have no points; such a row could not have been loaded.
      if (id < 0 || id >= kEquipIdLimit) continue;
      if (tables.IsBodyDoubler(part, id) || Helps(tables.EquipPoints[part][id], skills)) {
        lists.PrunedCandidates[part].push_back(id);
      }
    }
  }
  lists.RelevantDecos = FindRelevantDecos(tables, skills);

  CQueryResult fixed;
  db.GetFixedList(fixed);
  while (fixed.MoveNext()) {
    const int part = AtoI(fixed.GetField("EquipPart"));
    if (part < 0 || part >= kPartCount) continue;
    auto& list = lists.PrunedCandidates[part];
    if (list.size() < kMaxCandidates) list.push_back(AtoI(fixed.GetField("EquipID")));
  }
}

}  // namespace vexa
