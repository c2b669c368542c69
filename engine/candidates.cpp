/*
 * Prepares the input of a search: the wanted skills, the player's own lists, and the armour pieces
 * and decorations worth trying. BuildCandidates filters the catalogue by what the character may
 * wear and the player allows; PruneCandidates then keeps the pieces that can bring a wanted skill
 * closer. PruneCandidates reads the lists BuildCandidates filled, so it must run second.
 */
#include "engine/candidates.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/skill_point_tables.h"
#include "store/match_database.h"
#include "store/user_rows.h"

namespace vexa {

// Each name yields one entry, even when it is unknown, so the result lines up with `names` until
// the limit cuts it off. Callers tell unknown skills by `Found`, which is set only on a catalogue
// match.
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

bool Excluded(const PlayerLists& player, int part, int id) {
  // When the exclusion list could not be read, every piece counts as excluded, so the search
  // cannot offer one the player had ruled out.
  if (player.ExcludedUnreadable) return true;
  return std::any_of(
      player.Excluded.begin(), player.Excluded.end(),
      [part, id](const ListedPiece& piece) { return piece.Part == part && piece.Id == id; });
}

// Whether a piece may be worn by the character of the search.
bool Wearable(const ArmourPiece& piece, const MatchCondition& condition) {
  // The two codes run opposite ways. Occupation 0 goes with Occupatant 1 and occupation 1 with
  // Occupatant 2, whereas sex 1 goes with UseSex 1 and sex 0 with UseSex 2. Other piece values fit
  // either character.
  if (condition.Occupation == 0 && piece.Occupatant == 2) return false;
  if (condition.Occupation == 1 && piece.Occupatant == 1) return false;
  if (condition.Sex == 1 && piece.UseSex == 2) return false;
  if (condition.Sex == 0 && piece.UseSex == 1) return false;
  return true;
}

}  // namespace

bool PassesFilters(const ArmourPiece& piece, int part, const MatchCondition& condition,
                   const PlayerLists& player) {
  if (!Wearable(piece, condition) || piece.RareLevel > condition.RareLevelCap) return false;
  if (Excluded(player, part, piece.Id)) return false;
  // Arena pieces are recognised by ID, and only among the heads; other parts pass whatever their
  // ID.
  return !(condition.ExcludeArena == 1 && part == kHead && piece.Id > kLastNonArenaHead);
}

bool PlayerLists::HasFixed() const {
  return std::any_of(FixedParts.begin(), FixedParts.end(), [](int fixed) { return fixed != 0; });
}

// Gathers the stored choices once, so that the filters work on plain data. Without a charm in use,
// Charm and CharmName keep their defaults.
PlayerLists ReadPlayerLists(CMatchDatabase& db, int useStone) {
  PlayerLists player;
  db.GetFixedParts(player.FixedParts);
  player.ExcludedUnreadable = db.ReadExceptList(player.Excluded) != 0;
  // Drops whatever a failed read left behind; the flag alone then stands for the list.
  if (player.ExcludedUnreadable) player.Excluded.clear();
  if (const std::optional<StoredCharm> used = CharmInUse(db, useStone)) {
    player.Charm = used->Stone;
    player.CharmName = used->Name;
  }
  db.ReadFixedList(player.Fixed);
  return player;
}

void BuildCandidates(const GameCatalogue& catalogue, const PlayerLists& player,
                     const MatchCondition& condition, CandidateLists& lists) {
  // The caller may pass lists from an earlier search, so old entries are cleared before new ones
  // are added.
  for (auto& list : lists.Candidates) list.clear();
  lists.FixedParts = player.FixedParts;
  for (int part = 0; part < kPartCount; ++part) {
    // A fixed part gets no candidates; its list stays empty and the search has to use the fixed
    // piece.
    if (lists.FixedParts[part]) continue;
    for (const ArmourPiece& piece : catalogue.Pieces(part)) {
      if (!PassesFilters(piece, part, condition, player)) continue;
      // Pieces beyond the limit are dropped, so the earlier ones in catalogue order are kept.
      if (lists.Candidates[part].size() < kMaxCandidates) {
        lists.Candidates[part].push_back(piece.Id);
      }
    }
  }
  lists.Stone = player.Charm;
}

std::optional<StoredCharm> CharmInUse(CMatchDatabase& db, int useStone) {
  std::optional<StoredCharm> used;
  db.ReadUsedCharm(used);
  // Only the value 1 turns the charm on; with any other, the stored charm is read and then
  // discarded.
  if (useStone != 1) used.reset();
  return used;
}

namespace {

// Positive points toward a positive threshold, or negative points toward a negative one.
bool Helps(const int* points, const std::vector<RequestedSkill>& skills) {
  for (const RequestedSkill& skill : skills) {
    // The product is positive when both signs agree: -3 points toward -10 help, 3 points toward
    // -10 do not, and zero points never do. The widening keeps large values from overflowing int.
    // System is used as an index unchecked, so it must lie within the table.
    if (static_cast<long long>(points[skill.System]) * skill.Threshold > 0) return true;
  }
  return false;
}

}  // namespace

std::vector<int> FindRelevantDecos(const SkillPointTables& tables,
                                   const std::vector<RequestedSkill>& skills) {
  std::vector<int> relevant;
  // The index is the decoration's ID, so the result is in ascending ID order.
  for (int d = 0; d < kSearchDecoLimit; ++d) {
    if (Helps(tables.DecoPoints[d], skills)) relevant.push_back(d);
  }
  return relevant;
}

void PruneCandidates(const SkillPointTables& tables, const std::vector<RequestedSkill>& skills,
                     const PlayerLists& player, CandidateLists& lists) {
  for (auto& list : lists.PrunedCandidates) list.clear();

  for (int part = 0; part < kPartCount; ++part) {
    for (int id : lists.Candidates[part]) {
      // IDs outside the tables have no points; such a row could not have been loaded.
      if (id < 0 || id >= kEquipIdLimit) continue;
      // A body doubler is kept whatever its own points, because its skills come from the body
      // piece chosen with it.
      if (tables.IsBodyDoubler(part, id) || Helps(tables.EquipPoints[part][id], skills)) {
        lists.PrunedCandidates[part].push_back(id);
      }
    }
  }
  lists.RelevantDecos = FindRelevantDecos(tables, skills);

  // Pieces the player listed as fixed are added after the pruning, so they stay even if they help
  // no wanted skill. They share the size limit with the pruned pieces and come last, so a full
  // list leaves them out.
  for (const ListedPiece& piece : player.Fixed) {
    // The part number comes from stored data and is used as an array index next, so entries with
    // an invalid part are skipped.
    if (!IsPart(piece.Part)) continue;
    auto& list = lists.PrunedCandidates[piece.Part];
    if (list.size() < kMaxCandidates) list.push_back(piece.Id);
  }
}

}  // namespace vexa
