#include "engine/candidates.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/skill_point_tables.h"
#include "store/match_database.h"
#include "store/user_rows.h"

namespace vexa {

std::vector<RequestedSkill> ResolveSkills(const GameCatalogue& catalogue,
                                          const std::vector<std::string>& names) {
  std::vector<RequestedSkill> skills;
  for (const std::string& name : names) {
    if (skills.size() == kMaxRequestedSkills) break;
    RequestedSkill skill;
    if (const Skill* found = catalogue.FindSkill(name)) {
      skill.System = found->System;
      skill.Threshold = found->Threshold;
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
  std::vector<ListedPiece> pieces;
  if (db.ReadExceptList(pieces) != 0) {
    excluded.Unreadable = true;
    return excluded;
  }
  for (const ListedPiece& piece : pieces) {
    if (IsPart(piece.Part)) excluded.Ids[piece.Part].push_back(piece.Id);
  }
  return excluded;
}

// Whether a piece may be worn by the character of the search.
bool Wearable(const ArmourPiece& piece, const MatchCondition& condition) {
  if (condition.Occupation == 0 && piece.Occupatant == 2) return false;
  if (condition.Occupation == 1 && piece.Occupatant == 1) return false;
  if (condition.Sex == 1 && piece.UseSex == 2) return false;
  if (condition.Sex == 0 && piece.UseSex == 1) return false;
  return true;
}

}  // namespace

void BuildCandidates(CMatchDatabase& db, const MatchCondition& condition, CandidateLists& lists) {
  for (auto& list : lists.Candidates) list.clear();
  db.GetFixedParts(lists.FixedParts);
  const ExcludedPieces excluded = ReadExcludedPieces(db);

  for (int part = 0; part < kPartCount; ++part) {
    if (lists.FixedParts[part]) continue;
    for (const ArmourPiece& piece : db.Catalogue().Pieces(part)) {
      if (!Wearable(piece, condition) || piece.RareLevel > condition.RareLevelCap) continue;
      if (excluded.Contains(part, piece.Id)) continue;
      if (condition.ExcludeArena == 1 && part == kHead && piece.Id > kLastNonArenaHead) continue;
      if (lists.Candidates[part].size() < kMaxCandidates) {
        lists.Candidates[part].push_back(piece.Id);
      }
    }
  }
  lists.Stone = condition.Charm ? *condition.Charm : CharmOfSearch(db, condition.UseStone);
}

std::optional<StoredCharm> CharmInUse(CMatchDatabase& db, int useStone) {
  std::optional<StoredCharm> used;
  db.ReadUsedCharm(used);
  if (useStone != 1) used.reset();
  return used;
}

StoneSpec CharmOfSearch(CMatchDatabase& db, int useStone) {
  const std::optional<StoredCharm> used = CharmInUse(db, useStone);
  return used ? used->Stone : StoneSpec{};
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

  std::vector<ListedPiece> fixed;
  db.ReadFixedList(fixed);
  for (const ListedPiece& piece : fixed) {
    if (!IsPart(piece.Part)) continue;
    auto& list = lists.PrunedCandidates[piece.Part];
    if (list.size() < kMaxCandidates) list.push_back(piece.Id);
  }
}

}  // namespace vexa
