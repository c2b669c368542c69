#include "engine/strongest_builds.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/build_filter.h"
#include "engine/build_judge.h"
#include "engine/candidates.h"
#include "engine/combination_search.h"
#include "engine/search_inputs.h"
#include "engine/skill_point_tables.h"
#include "store/catalogue.h"

namespace vexa {
namespace {

using Values = std::array<long long, kMaxRequestedSkills>;

// Points toward each requested skill in 32 bits, for comparing all lanes at once.
using Lanes = std::array<int32_t, kMaxRequestedSkills>;

// Four lanes of 32 bits, compared in one instruction: four groups of the last level at a time.
typedef int32_t Quad __attribute__((vector_size(16)));

// Whether a sum of points is held exactly in the lanes (with room for one more sum of such).
bool FitsLane(long long v) { return v >= -(1LL << 30) && v <= (1LL << 30); }

// The combinations judged between two progress reports.
constexpr long long kProgressJudged = 256;

// A piece as the ranking reads it. Primary is the piece's share of a key summed over the
// pieces (FinalDef or one resistance), 0 for the other keys.
struct Member {
  int Id = 0;
  long long Primary = 0;
  int Defence = 0;
  int Resistance = 0;
  std::array<int, kResistanceCount> Each{};  // each resistance, for the floors
};

// Pieces of one part that the judge cannot tell apart: the same points in the requested skills,
// slots and body doubling. A combination of groups is judged once for all its builds; what the
// filter reads (other systems, defence, resistances) is judged build by build.
struct Group {
  int Slots = 0;
  bool Doubler = false;
  Values Own{};  // points toward each requested skill's threshold, so that more is better
  std::vector<Member> Members;  // strongest first
  long long MaxPrimary = 0;
  int MaxDefence = 0;
  int MaxResistance = 0;
  std::array<int, kResistanceCount> MaxEach{};  // each resistance
  int MinId = 0;
};

// The ranking of a complete build: higher is better.
struct Key {
  long long Primary = 0;
  long long Defence = 0;
  long long Resistance = 0;
  std::array<int, kPartCount> Ids{};  // head..leg; lower is better

  bool BetterThan(const Key& other) const {
    if (Primary != other.Primary) return Primary > other.Primary;
    if (Defence != other.Defence) return Defence > other.Defence;
    if (Resistance != other.Resistance) return Resistance > other.Resistance;
    return Ids < other.Ids;
  }
};

bool Stronger(const Member& a, const Member& b) {
  if (a.Primary != b.Primary) return a.Primary > b.Primary;
  if (a.Defence != b.Defence) return a.Defence > b.Defence;
  if (a.Resistance != b.Resistance) return a.Resistance > b.Resistance;
  return a.Id < b.Id;
}

// Where a key's value comes from: the pieces one by one, or the plans of a whole build.
bool KeyOfPieces(RankKey key) { return key == RankKey::FinalDefence || ResistanceOfKey(key) >= 0; }
bool KeyOfPlans(RankKey key) { return key == RankKey::FreeSlots || key == RankKey::Decorations; }

// What the walk does with the accepted combinations of groups.
enum class Walk { Rank, Count };

class StrongestSearch {
 public:
  StrongestSearch(const GameCatalogue& catalogue, const SkillPointTables& tables,
                  const SearchInputs& inputs, Walk walk, int limit, long long judgeBudget,
                  const std::atomic<bool>& stop, const std::function<void(long long)>& progress,
                  RankKey key)
      : catalogue_(catalogue),
        tables_(tables),
        inputs_(inputs),
        counting_(walk == Walk::Count),
        key_(counting_ ? RankKey::Defence : key),
        limit_(counting_ ? 0 : std::max(limit, 0)),
        judgeBudget_(judgeBudget),
        stop_(stop),
        progress_(progress),
        judge_(tables, inputs.Skills, inputs.Lists.RelevantDecos, inputs.Lists.Stone,
               inputs.Condition.WeaponSlotNum, inputs.Condition.AutoWeaponSlots),
        bound_(tables, inputs.Skills, inputs.Lists.RelevantDecos, inputs.Lists.Stone,
               inputs.Condition.WeaponSlotNum) {
    if (!inputs.Filter.LetsEverythingPass()) {
      filtered_.emplace(tables, inputs.Skills, inputs.Lists.RelevantDecos, inputs.Lists.Stone,
                        inputs.Condition.WeaponSlotNum, inputs.Condition.AutoWeaponSlots,
                        &inputs.Filter);
    }
  }

  StrongestOutcome Run() {
    StrongestOutcome outcome;
    if (!Possible() || (!counting_ && limit_ == 0)) {
      outcome.Completed = true;
      outcome.CountExact = true;
      return outcome;
    }
    Prepare();
    Descend(0);
    outcome.Completed = !stop_.load();
    std::sort_heap(kept_.begin(), kept_.end(), Worse);  // best first
    for (const Kept& kept : kept_) {
      RankedBuild build;
      for (int part = 0; part < kPartCount; ++part) {
        build.Result.EquipIDs[part] = std::to_string(kept.Rank.Ids[part]);
      }
      build.Result.WeaponSlots = kept.WeaponSlots;
      build.Primary = kept.Rank.Primary;
      build.Defence = kept.Rank.Defence;
      build.Resistance = kept.Rank.Resistance;
      outcome.Builds.push_back(std::move(build));
    }
    outcome.Accepted = accepted_;
    outcome.CountExact = !cutByRank_ && !budgetSpent_;
    outcome.Judged = judged_;
    return outcome;
  }

  StrongestCount Count() {
    const StrongestOutcome walked = Run();
    return {walked.Completed, walked.Accepted, walked.Completed && walked.CountExact,
            walked.Judged};
  }

 private:
  struct Kept {
    Key Rank;
    int WeaponSlots = 0;
  };
  // Orders the kept builds as a heap whose top is the worst.
  static bool Worse(const Kept& a, const Kept& b) { return a.Rank.BetterThan(b.Rank); }

  // A requested skill without a row, or with no threshold, is never active: nothing passes.
  bool Possible() const {
    for (const RequestedSkill& skill : inputs_.Skills) {
      if (skill.Threshold == 0) return false;
    }
    return true;
  }

  // ---- What the bounds need, computed once ----

  void Prepare() {
    count_ = static_cast<int>(inputs_.Skills.size());
    for (int k = 0; k < count_; ++k) {
      const RequestedSkill& skill = inputs_.Skills[k];
      sign_[k] = skill.Threshold > 0 ? 1 : -1;
      need_[k] = std::llabs(skill.Threshold);
      Fills(skill.System, sign_[k], fill_[k]);
    }
    const StoneSpec& stone = inputs_.Lists.Stone;
    const int charmSlots = std::clamp(stone.SlotNum, 0, kMaxSlots);
    const int weaponSlots = std::clamp(inputs_.Condition.WeaponSlotNum, 0, kMaxSlots);
    for (int k = 0; k < count_; ++k) {
      long long own = 0;
      if (stone.SkillRankID1 == inputs_.Skills[k].System) own += stone.SkillRankPoint1;
      if (stone.SkillRankID2 == inputs_.Skills[k].System) own += stone.SkillRankPoint2;
      base_[k] = sign_[k] * own + fill_[k][charmSlots] + fill_[k][weaponSlots];
      baseOwn_[k] = sign_[k] * own;
      for (int d : inputs_.Lists.RelevantDecos) {
        mostPerDecoration_[k] = std::max<long long>(
            mostPerDecoration_[k],
            sign_[k] * tables_.DecoPoints[d][inputs_.Skills[k].System] * kPartCount);
      }
    }
    // A build's free slots are at most all of its slots.
    baseSlots_ = stone.SlotNum + inputs_.Condition.WeaponSlotNum;
    for (int level = 0; level < kPartCount; ++level) {
      groups_[level] = GroupsOf(kLevelOrder[level]);
      Summarise(level);
    }
    SortLastGroups();
    // Sums over the levels still open after each level.
    for (int level = kPartCount - 1; level >= 0; --level) {
      restPrimary_[level] = restPrimary_[level + 1] + maxPrimary_[level];
      restDefence_[level] = restDefence_[level + 1] + maxDefence_[level];
      restResistance_[level] = restResistance_[level + 1] + maxResistance_[level];
      restSlots_[level] = restSlots_[level + 1] + maxSlots_[level];
      for (int r = 0; r < kResistanceCount; ++r) {
        restEach_[level][r] = restEach_[level + 1][r] + maxEach_[level][r];
      }
    }
  }

  // The most (sign-adjusted) points decorations of the search put into 0..3 slots for a skill.
  void Fills(int system, int sign, std::array<long long, kMaxSlots + 1>& fill) const {
    std::array<long long, kMaxSlots + 1> bySize{};
    for (int d : inputs_.Lists.RelevantDecos) {
      const int size = tables_.Decos[d].SlotNum;
      if (size >= 1 && size <= kMaxSlots) {
        bySize[size] = std::max<long long>(bySize[size], sign * tables_.DecoPoints[d][system]);
      }
    }
    fill.fill(0);
    for (int slots = 1; slots <= kMaxSlots; ++slots) {
      for (int size = 1; size <= slots; ++size) {
        fill[slots] = std::max(fill[slots], bySize[size] + fill[slots - size]);
      }
    }
  }

  // The IDs the part may take: the fixed ones, or every piece that passes the filters; a part
  // with none is left free (ID 0).
  std::vector<int> ChoicesOf(int part) const {
    std::vector<int> ids;
    const PlayerLists& player = inputs_.Player;
    if (player.FixedParts[part]) {
      for (const ListedPiece& fixed : player.Fixed) {
        if (fixed.Part == part) ids.push_back(fixed.Id);
      }
    } else {
      for (const ArmourPiece& piece : catalogue_.Pieces(part)) {
        if (PassesFilters(piece, part, inputs_.Condition, player)) ids.push_back(piece.Id);
      }
    }
    // A piece listed twice is still one choice.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty()) ids.push_back(0);
    return ids;
  }

  // The part's choices grouped by what the judge reads of them, the strongest group first.
  std::vector<Group> GroupsOf(int part) const {
    const int ownResistance = ResistanceOfKey(key_);
    std::vector<Group> groups;
    for (int id : ChoicesOf(part)) {
      Group g;
      const bool inTables = id >= 0 && id < kEquipIdLimit;
      g.Slots = inTables ? std::clamp(tables_.EquipSlotNum[part][id], 0, kMaxSlots) : 0;
      g.Doubler = part != kBody && inTables && tables_.IsBodyDoubler(part, id);
      for (int k = 0; k < count_; ++k) {
        g.Own[k] =
            inTables ? sign_[k] * tables_.EquipPoints[part][id][inputs_.Skills[k].System] : 0;
      }
      Member m;
      m.Id = id;
      std::array<int, kResistanceCount> each{};
      if (const ArmourPiece* piece = catalogue_.FindPiece(part, id)) {
        m.Defence = piece->OriginDef;
        for (int r : piece->Resistances) m.Resistance += r;
        each = piece->Resistances;
        m.Each = each;
        if (key_ == RankKey::FinalDefence) m.Primary = piece->FinalDef;
        if (ownResistance >= 0) m.Primary = piece->Resistances[ownResistance];
      }
      auto same = std::find_if(groups.begin(), groups.end(), [&](const Group& other) {
        return other.Slots == g.Slots && other.Doubler == g.Doubler && other.Own == g.Own;
      });
      if (same == groups.end()) {
        g.MaxEach = each;
        groups.push_back(g);
        same = groups.end() - 1;
      }
      same->Members.push_back(m);
      for (int r = 0; r < kResistanceCount; ++r) {
        same->MaxEach[r] = std::max(same->MaxEach[r], each[r]);
      }
    }
    for (Group& g : groups) {
      std::sort(g.Members.begin(), g.Members.end(), Stronger);
      g.MaxPrimary = g.Members.front().Primary;
      g.MaxDefence = g.Members.front().Defence;
      g.MinId = g.Members.front().Id;
      g.MaxResistance = g.Members.front().Resistance;
      for (const Member& m : g.Members) {
        g.MaxDefence = std::max(g.MaxDefence, m.Defence);
        g.MaxResistance = std::max(g.MaxResistance, m.Resistance);
        g.MinId = std::min(g.MinId, m.Id);
      }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
      return Stronger({a.MinId, a.MaxPrimary, a.MaxDefence, a.MaxResistance},
                      {b.MinId, b.MaxPrimary, b.MaxDefence, b.MaxResistance});
    });
    return groups;
  }

  void Summarise(int level) {
    const int part = kLevelOrder[level];
    maxPrimary_[level] = LLONG_MIN;
    maxDefence_[level] = LLONG_MIN;
    maxResistance_[level] = LLONG_MIN;
    maxSlots_[level] = 0;
    maxEach_[level].fill(LLONG_MIN);
    minId_[part] = INT_MAX;
    bestPlain_[level].fill(LLONG_MIN / 4);
    bestOwn_[level].fill(LLONG_MIN / 4);
    doublerFill_[level].fill(LLONG_MIN / 4);
    for (const Group& g : groups_[level]) {
      maxPrimary_[level] = std::max(maxPrimary_[level], g.MaxPrimary);
      maxDefence_[level] = std::max<long long>(maxDefence_[level], g.MaxDefence);
      maxResistance_[level] = std::max<long long>(maxResistance_[level], g.MaxResistance);
      maxSlots_[level] = std::max(maxSlots_[level], g.Slots);
      for (int r = 0; r < kResistanceCount; ++r) {
        maxEach_[level][r] = std::max<long long>(maxEach_[level][r], g.MaxEach[r]);
      }
      minId_[part] = std::min(minId_[part], g.MinId);
      for (int k = 0; k < count_; ++k) {
        if (g.Doubler) {
          doublerFill_[level][k] = std::max(doublerFill_[level][k], fill_[k][g.Slots]);
          hasDoubler_[level] = true;
        } else {
          bestPlain_[level][k] = std::max(bestPlain_[level][k], g.Own[k] + fill_[k][g.Slots]);
          bestOwn_[level][k] = std::max(bestOwn_[level][k], g.Own[k]);
        }
      }
    }
  }

  // ---- The search over groups ----

  // The most each skill can still gain from the levels after `level`, the body chosen.
  void OpenGains(int level, Values& gain) const {
    gain.fill(0);
    for (int next = level + 1; next < kPartCount; ++next) {
      for (int k = 0; k < count_; ++k) {
        gain[k] += std::max(bestPlain_[next][k], bodyValue_[k] + doublerFill_[next][k]);
      }
    }
  }

  bool Reachable(const Values& have, const Values& gain) const {
    for (int k = 0; k < count_; ++k) {
      if (have[k] + gain[k] < need_[k]) return false;
    }
    return true;
  }

  // A count keeps no build, so nothing is ever full.
  bool Full() const { return !counting_ && static_cast<int>(kept_.size()) >= limit_; }

  // The most the key can reach with the groups chosen up to `level` (`primary`: their pieces'
  // share, `slots`: their slots) and the best of the levels after it.
  long long PrimaryBound(long long primary, long long slots, int level) const {
    if (KeyOfPieces(key_)) return primary + restPrimary_[level + 1];
    if (key_ == RankKey::FreeSlots) return slots + restSlots_[level + 1] + baseSlots_;
    return 0;  // Defence; Decorations: no build places fewer than none
  }

  // The fewest decorations any completion of the groups chosen up to `level` places: what the
  // pieces (with the best of the levels after it) and the charm leave short of a positive
  // skill, over the most one decoration can give it (in the body with every other part
  // doubling it).
  long long FewestDecorations(int level) const {
    long long fewest = 0;
    for (int k = 0; k < count_; ++k) {
      if (sign_[k] < 0) continue;  // decorations never serve a negative skill
      long long reach = haveOwn_[k];
      for (int next = level + 1; next < kPartCount; ++next) {
        reach += std::max(bestOwn_[next][k], hasDoubler_[next] ? bodyOwn_[k] : LLONG_MIN / 4);
      }
      const long long shortBy = need_[k] - reach;
      if (shortBy <= 0) continue;
      if (mostPerDecoration_[k] <= 0) return LLONG_MAX / 4;  // unreachable: rejected anyway
      fewest = std::max(fewest, (shortBy + mostPerDecoration_[k] - 1) / mostPerDecoration_[k]);
    }
    return fewest;
  }

  // Whether builds with these bounds, the levels after `level` still open, could be kept.
  bool MayRank(long long primaryBound, long long defence, int level) const {
    if (!Full()) return true;
    const Key& worst = kept_.front().Rank;
    if (primaryBound != worst.Primary) return primaryBound > worst.Primary;
    return defence + restDefence_[level + 1] >= worst.Defence;
  }

  // Whether no group after one that cannot rank can rank either: the groups come strongest
  // first, by the key's pieces' share and then by defence, and so do their bounds, but for the
  // free slots, which the groups' slots bound.
  bool LaterGroupsRankNoBetter() const { return key_ != RankKey::FreeSlots; }

  // Whether every build of the groups chosen so far falls below a floor, even with the best
  // groups of the levels after `level`.
  bool BelowFloor(int level) const {
    const BuildFilter& filter = inputs_.Filter;
    if (!filter.ChecksFloors()) return false;
    if (filter.FloorsDefence() &&
        defence_ + restDefence_[level + 1] < inputs_.Condition.Filters.MinDefence) {
      return true;
    }
    for (int r = 0; r < kResistanceCount; ++r) {
      if (filter.FloorsResistance(r) &&
          each_[r] + restEach_[level + 1][r] < inputs_.Condition.Filters.MinResistance[r]) {
        return true;
      }
    }
    return false;
  }

  // The best key any completion could have: `ids` for the parts chosen, the best of what is
  // open otherwise.
  Key BoundOf(long long primaryBound, long long defence, long long resistance, int level,
              const std::array<int, kPartCount>& ids,
              const std::array<int, kPartCount>& open) const {
    Key bound;
    bound.Primary = primaryBound;
    bound.Defence = defence + restDefence_[level + 1];
    bound.Resistance = resistance + restResistance_[level + 1];
    bound.Ids = open;
    for (int done = 0; done <= level; ++done) bound.Ids[kLevelOrder[done]] = ids[kLevelOrder[done]];
    return bound;
  }

  void Descend(int level) {
    const int part = kLevelOrder[level];
    const Values haveBefore = have_;
    const Values haveOwnBefore = haveOwn_;
    const long long primaryBefore = primary_, slotsBefore = slots_;
    const long long defenceBefore = defence_, resistanceBefore = resistance_;
    const std::array<long long, kResistanceCount> eachBefore = each_;
    for (const Group& g : groups_[level]) {
      if (stop_.load(std::memory_order_relaxed)) return;
      if (judged_ >= judgeBudget_) {
        budgetSpent_ = true;
        return;
      }
      const long long primaryBound =
          PrimaryBound(primaryBefore + g.MaxPrimary, slotsBefore + g.Slots, level);
      if (!MayRank(primaryBound, defenceBefore + g.MaxDefence, level)) {
        cutByRank_ = true;
        if (LaterGroupsRankNoBetter()) break;
        continue;
      }
      chosen_[level] = &g;
      groupIds_[part] = g.MinId;
      primary_ = primaryBefore + g.MaxPrimary;
      slots_ = slotsBefore + g.Slots;
      defence_ = defenceBefore + g.MaxDefence;
      resistance_ = resistanceBefore + g.MaxResistance;
      for (int r = 0; r < kResistanceCount; ++r) each_[r] = eachBefore[r] + g.MaxEach[r];
      if (BelowFloor(level)) continue;
      if (Full() && !BoundOf(primaryBound, defence_, resistance_, level, groupIds_, minId_)
                         .BetterThan(kept_.front().Rank)) {
        cutByRank_ = true;
        continue;
      }
      for (int k = 0; k < count_; ++k) {
        if (level == 0) {
          bodyValue_[k] = g.Own[k] + fill_[k][g.Slots];
          have_[k] = base_[k] + bodyValue_[k];
        } else {
          // A body-doubling piece counts the body's points and its decorations once more.
          have_[k] = haveBefore[k] + (g.Doubler ? bodyValue_[k] : g.Own[k]) + fill_[k][g.Slots];
        }
      }
      if (level == 0) {
        bodyUnits_ = bound_.UnitsBrought(bound_.PieceOf(kBody, g.Members.front().Id).Points);
      }
      Values gain;
      OpenGains(level, gain);
      if (!Reachable(have_, gain)) continue;
      if (KeyOfPlans(key_)) {
        // The pieces' points alone now tell how many decorations any completion needs at least.
        for (int k = 0; k < count_; ++k) {
          haveOwn_[k] = level == 0 ? baseOwn_[k] + g.Own[k]
                                   : haveOwnBefore[k] + (g.Doubler ? bodyOwn_[k] : g.Own[k]);
          if (level == 0) bodyOwn_[k] = g.Own[k];
        }
        const long long fewest = FewestDecorations(level);
        const long long primaryAtBest =
            key_ == RankKey::FreeSlots ? primaryBound - fewest : -fewest;
        if (Full() && !BoundOf(primaryAtBest, defence_, resistance_, level, groupIds_, minId_)
                           .BetterThan(kept_.front().Rank)) {
          cutByRank_ = true;
          continue;
        }
      }
      if (level + 3 == kPartCount) {
        // The shape without the last two parts, from which the last level's bound starts.
        std::array<int, kPartCount> ids{};
        for (int done = 0; done < kPartCount; ++done) {
          ids[kLevelOrder[done]] = done <= level ? chosen_[done]->Members.front().Id : -1;
        }
        beforeLastTwo_ = bound_.ShapeOf(ids);
      }
      if (level + 2 == kPartCount) {
        const bool judging = !RejectLastGroupsByBound();
        if (key_ == RankKey::Defence && !inputs_.Filter.ChecksFloors() && WalkLastLevel(judging)) {
          continue;
        }
      }
      if (level + 1 < kPartCount) {
        Descend(level + 1);
      } else {
        JudgeGroups();
      }
    }
    have_ = haveBefore;
    haveOwn_ = haveOwnBefore;
    primary_ = primaryBefore;
    slots_ = slotsBefore;
    defence_ = defenceBefore;
    resistance_ = resistanceBefore;
    each_ = eachBefore;
  }

  // Which groups of the last level the judge would reject with the groups chosen so far, on
  // the first bound of its fitting; true when it would reject them all. Most of a wide
  // request's combinations end there, and asking once per kind of group of the last part
  // (then per group of a kind not ruled out) costs a fraction of judging them. The walk then
  // goes through the last level as before (its cuts, its count of judged combinations and the
  // budget that count spends are the same), but judges only the groups left.
  bool RejectLastGroupsByBound() {
    const int body = chosen_[0]->Members.front().Id;
    const BuildShape without = bound_.ShapeWith(beforeLastTwo_, body, kLevelOrder[kPartCount - 2],
                                                chosen_[kPartCount - 2]->Members.front().Id);
    // First the units of need over every positive skill at once: what the groups' points can
    // take off it at most, and what the slots of each kind supply, give a need beyond which
    // every group is rejected, the same for every combination of this slot layout.
    allLastRejected_ = true;
    if (bound_.Shortfall(without.Have) > MostShortfallCovered(without)) return true;
    // Most combinations end here with every kind rejected, so lastRejected_ is only written
    // when some group is left.
    bool all = true;
    for (size_t i = 0; i < lastKinds_.size(); ++i) {
      const BuildEvaluator::PieceKind& kind = lastKinds_[i];
      std::vector<uint8_t>& rejected = kindRejected_[i];
      // The kind's best points reach every skill at least as far as any of its groups do, and
      // its groups share what their slots can add.
      BuildShape best;
      if (kind.Best.Doubler) {
        best = bound_.ShapeWith(without, body, kind.Best);
      } else {
        best.Holders = without.Holders;
        --best.Holders[0];
        ++best.Holders[kind.Best.Slots];
        best.BodySlots = without.BodySlots;
        best.Doublers = without.Doublers;
        for (int k = 0; k < count_; ++k) best.Have[k] = without.Have[k] + kind.Best.Points[k];
      }
      const BuildEvaluator::SlotReach& reach = ReachOf(best);
      const bool kindHopeless = bound_.Hopeless(best.Have, reach);
      // A doubling kind's groups all take the body's points: the best is each of them.
      if (kindHopeless || kind.Best.Doubler) {
        rejected.assign(kind.Members.size(), kindHopeless);
        all = all && kindHopeless;
      } else {
        rejected.resize(kind.Members.size());
        all = bound_.MarkHopeless(without.Have, kind.Points, reach, rejected.data()) && all;
      }
    }
    if (all) return true;
    allLastRejected_ = false;
    for (size_t i = 0; i < lastKinds_.size(); ++i) {
      const std::vector<size_t>& members = lastKinds_[i].Members;
      for (size_t m = 0; m < members.size(); ++m) lastRejected_[members[m]] = kindRejected_[i][m];
    }
    return false;
  }

  // Descend through the last level for the defence ranking without floors: the same cuts,
  // judged count and budget, without the state that only the levels below would read.
  // `judging`: some group is left by the bound and goes to the judge; otherwise nothing is
  // kept here, and the worst kept build stays the same throughout. False (and nothing done)
  // when the points are too large for its lanes.
  bool WalkLastLevel(bool judging) {
    const int level = kPartCount - 1;
    bool full = Full();
    const Key* worst = full ? &kept_.front().Rank : nullptr;
    // What a group's points and slots must bring for Reachable, with nothing left open (the
    // lanes past the requested skills always pass), compared all eight lanes at once in 32
    // bits. Sums too large for them (no catalogue has such) are left to Descend.
    if (!lastBringsFit_) return false;
    Lanes lacking, lackingDoubled;
    lacking.fill(INT32_MIN);
    lackingDoubled.fill(INT32_MIN);
    for (int k = 0; k < count_; ++k) {
      const long long plain = need_[k] - have_[k], doubled = plain - bodyValue_[k];
      if (!FitsLane(plain) || !FitsLane(doubled)) return false;
      lacking[k] = static_cast<int32_t>(plain);
      lackingDoubled[k] = static_cast<int32_t>(doubled);
    }
    const std::vector<Group>& groups = groups_[level];
    // The groups before any rank cut are counted all at once, unless the count would spend
    // the budget or pass a progress report (which may stop the walk): those go one by one.
    size_t first = 0;
    if (!judging && !stop_.load(std::memory_order_relaxed)) {
      size_t open = groups.size();
      if (full) {
        open = 0;
        while (open < groups.size() && defence_ + lastDefence_[open] > worst->Defence) ++open;
      }
      const long long reaching = CountReaching(lacking, lackingDoubled, open);
      const long long after = judged_ + reaching;
      if (after < judgeBudget_ &&
          (!progress_ || after / kProgressJudged == judged_ / kProgressJudged)) {
        judged_ = after;
        first = open;
      }
    }
    for (size_t i = first; i < groups.size(); ++i) {
      const Group& g = groups[i];
      if (stop_.load(std::memory_order_relaxed)) return true;
      if (judged_ >= judgeBudget_) {
        budgetSpent_ = true;
        return true;
      }
      if (full) {
        // MayRank: the defence key ranks no build above 0, and groups come by defence.
        const long long defence = defence_ + g.MaxDefence;
        if (defence < worst->Defence) {
          cutByRank_ = true;
          break;
        }
        // BoundOf: more defence than the worst is enough, the rest only breaks a tie.
        groupIds_[kLevelOrder[level]] = g.MinId;
        if (defence == worst->Defence &&
            !BoundOf(0, defence, resistance_ + g.MaxResistance, level, groupIds_, minId_)
                 .BetterThan(*worst)) {
          cutByRank_ = true;
          continue;
        }
      }
      const Lanes& brings = lastBrings_[i];
      const Lanes& lack = g.Doubler ? lackingDoubled : lacking;
      int reachable = 1;
      for (int k = 0; k < kMaxRequestedSkills; ++k) reachable &= brings[k] >= lack[k];
      if (!reachable) continue;
      if (judging && !lastRejected_[i]) {
        chosen_[level] = &g;
        JudgeGroups();
        // A build kept may have filled the list or changed its worst.
        full = Full();
        worst = full ? &kept_.front().Rank : nullptr;
        continue;
      }
      ++judged_;
      if (progress_ && judged_ % kProgressJudged == 0) progress_(judged_);
    }
    return true;
  }

  // How many of the first `end` groups of the last level bring what Reachable asks for:
  // `lack` (`lackDoubled` for a body-doubling group) at every lane.
  long long CountReaching(const Lanes& lack, const Lanes& lackDoubled, size_t end) const {
    const size_t blocks = (end + 3) / 4;
    const size_t stride = lastDoubles_.size();
    Quad reaching = {0, 0, 0, 0};
    for (size_t b = 0; b < blocks; ++b) {
      const Quad at = Quad{0, 1, 2, 3} + static_cast<int32_t>(4 * b);
      Quad ok = at < static_cast<int32_t>(end);
      const Quad doubles = lastDoubles_[b];
      for (int k = 0; k < count_; ++k) {
        const Quad need = (doubles & lackDoubled[k]) | (~doubles & lack[k]);
        ok &= lastBringsByLane_[static_cast<size_t>(k) * stride + b] >= need;
      }
      reaching -= ok;  // each lane that passes is -1
    }
    return static_cast<long long>(reaching[0]) + reaching[1] + reaching[2] + reaching[3];
  }

  // What the walk reads of the last level's groups: what each brings, and their kinds.
  void SortLastGroups() {
    // What each group brings toward the thresholds: its points (unless it doubles the body)
    // and its slots' best decorations.
    for (const Group& g : groups_.back()) {
      Lanes brings{};
      for (int k = 0; k < count_; ++k) {
        const long long v = (g.Doubler ? 0 : g.Own[k]) + fill_[k][g.Slots];
        lastBringsFit_ = lastBringsFit_ && FitsLane(v);
        brings[k] = FitsLane(v) ? static_cast<int32_t>(v) : 0;
      }
      lastBrings_.push_back(brings);
    }
    // The same by lane, four groups to a block, for CountReaching; and their defence.
    const size_t groups = groups_.back().size();
    const size_t blocks = (groups + 3) / 4;
    lastDoubles_.assign(blocks, Quad{0, 0, 0, 0});
    lastBringsByLane_.assign(static_cast<size_t>(count_) * blocks, Quad{0, 0, 0, 0});
    for (size_t i = 0; i < groups; ++i) {
      const Group& g = groups_.back()[i];
      lastDoubles_[i / 4][i % 4] = g.Doubler ? -1 : 0;
      for (int k = 0; k < count_; ++k) {
        lastBringsByLane_[static_cast<size_t>(k) * blocks + i / 4][i % 4] = lastBrings_[i][k];
      }
      lastDefence_.push_back(g.MaxDefence);
    }
    std::vector<int> ids;
    for (const Group& g : groups_.back()) ids.push_back(g.Members.front().Id);
    lastKinds_ = bound_.KindsOf(kLevelOrder.back(), ids);
    kindRejected_.resize(lastKinds_.size());
    for (const BuildEvaluator::PieceKind& kind : lastKinds_) {
      double most = 0.0;
      for (const auto& points : kind.Points) most = std::max(most, bound_.UnitsBrought(points));
      lastKindUnits_.push_back(most);
    }
    lastRejected_.assign(groups_.back().size(), 0);
  }

  // What the slots of a shape can add, as the bound reads it: there are few distinct slot
  // layouts (holders of each size, the body's slots, the doublers), so each is worked out once.
  static constexpr size_t kLayouts = 8 * 4 * 8 * 8 * 8;
  // The place of a shape's slot layout among kLayouts, or kLayouts for one of the rare layouts
  // beyond them.
  static size_t LayoutOf(const BuildShape& shape) {
    const auto& h = shape.Holders;
    const bool few = h[1] < 8 && h[2] < 8 && h[3] < 8 && shape.BodySlots >= 0 &&
                     shape.BodySlots < 4 && shape.Doublers >= 0 && shape.Doublers < 8;
    if (!few) return kLayouts;
    return static_cast<size_t>(
        (((shape.Doublers * 4 + shape.BodySlots) * 8 + h[3]) * 8 + h[2]) * 8 + h[1]);
  }

  const BuildEvaluator::SlotReach& ReachOf(const BuildShape& shape) {
    const size_t at = LayoutOf(shape);
    if (at == kLayouts) {
      otherReach_ = bound_.ReachOf(shape);
      return otherReach_;
    }
    if (reaches_.empty()) reaches_.resize(kLayouts);
    std::optional<BuildEvaluator::SlotReach>& reach = reaches_[at];
    if (!reach) reach = bound_.ReachOf(shape);
    return *reach;
  }

  // The most units of need the last level's groups can leave unmet by the bound with the
  // slot layout of `without` (the last part open) and the body chosen: over the kinds, what
  // their groups' points take off at most plus what the kind's slots supply, with the bound's
  // own margin and a margin for rounding. A body-doubling kind brings the body's points.
  double MostShortfallCovered(const BuildShape& without) {
    // The last part open, and room for a doubling one there.
    const size_t at = LayoutOf(without);
    if (at == kLayouts || without.Holders[0] < 1 || without.Doublers >= 7) return HUGE_VAL;
    if (covered_.empty()) covered_.assign(kLayouts, {-1.0, -1.0});
    Covered& most = covered_[at];
    if (most.Plain < 0.0) {
      most = {0.0, 0.0};
      for (size_t i = 0; i < lastKinds_.size(); ++i) {
        const BuildEvaluator::PieceKind& kind = lastKinds_[i];
        BuildShape with = without;
        --with.Holders[0];
        ++with.Holders[kind.Best.Slots];
        with.Doublers += kind.Best.Doubler;
        const double supplied = ReachOf(with).Units * (1.0 + 1e-9) + 1e-9;
        if (kind.Best.Doubler) {
          most.Doubling = std::max(most.Doubling, supplied);
        } else {
          most.Plain = std::max(most.Plain, lastKindUnits_[i] + supplied);
        }
      }
    }
    const double covered =
        std::max(most.Plain, most.Doubling > 0.0 ? bodyUnits_ + most.Doubling : 0.0);
    return covered + 1e-6 * (1.0 + covered);
  }

  void JudgeGroups() {
    ++judged_;
    if (progress_ && judged_ % kProgressJudged == 0) progress_(judged_);
    if (allLastRejected_ ||
        lastRejected_[static_cast<size_t>(chosen_.back() - groups_.back().data())]) {
      return;
    }
    std::array<int, kPartCount> ids{};
    for (int level = 0; level < kPartCount; ++level) {
      ids[kLevelOrder[level]] = chosen_[level]->Members.front().Id;
    }
    const int8_t verdict = judge_.Judge(ids);
    if (verdict == BuildJudge::kRejected) return;
    if (!filtered_) {
      long long builds = 1;
      for (const Group* g : chosen_) builds *= static_cast<long long>(g->Members.size());
      accepted_ += builds;
      if (counting_) return;
    }
    weaponSlots_ = verdict;
    for (int level = kPartCount - 1; level >= 0; --level) {
      restGroupDefence_[level] = restGroupDefence_[level + 1] + chosen_[level]->MaxDefence;
      for (int r = 0; r < kResistanceCount; ++r) {
        restGroupEach_[level][r] = restGroupEach_[level + 1][r] + chosen_[level]->MaxEach[r];
      }
    }
    if (counting_) {
      CountFiltered(0, 0, {});
      return;
    }
    // A key of the plans is the same for every build of the groups: they have the same slots
    // and points. With a filter it is a bound: a build's own plans are those the filter lets
    // pass, with weapon slots that may be more (and the most slots have every plan of fewer).
    groupPrimary_ = 0;
    if (KeyOfPlans(key_)) {
      const int slots = filtered_ && inputs_.Condition.AutoWeaponSlots
                            ? inputs_.Condition.WeaponSlotNum
                            : verdict;
      const PlanMeasure measure = judge_.Measure(ids, slots);
      groupPrimary_ = key_ == RankKey::FreeSlots ? measure.FreeSlots : -measure.Decorations;
    }
    // The open-part IDs of the bound: the best of each chosen group.
    for (int level = 0; level < kPartCount; ++level) {
      groupMinId_[kLevelOrder[level]] = chosen_[level]->MinId;
    }
    for (int level = kPartCount - 1; level >= 0; --level) {
      restGroupPrimary_[level] = restGroupPrimary_[level + 1] + chosen_[level]->MaxPrimary;
      restGroupResistance_[level] = restGroupResistance_[level + 1] + chosen_[level]->MaxResistance;
    }
    Enumerate(0, groupPrimary_, 0, 0, {});
  }

  // Whether the builds of the members chosen up to `level` (with these sums) fall below a floor
  // even with the best members of the groups after it.
  bool MembersBelowFloor(int level, long long defence,
                         const std::array<long long, kResistanceCount>& each) const {
    const ResultFilters& floors = inputs_.Condition.Filters;
    if (defence + restGroupDefence_[level + 1] < floors.MinDefence) return true;
    for (int r = 0; r < kResistanceCount; ++r) {
      if (each[r] + restGroupEach_[level + 1][r] < floors.MinResistance[r]) return true;
    }
    return false;
  }

  // With a filter, a count judges the builds of accepted groups one by one (each counts against
  // the budget).
  void CountFiltered(int level, long long defenceBefore,
                     const std::array<long long, kResistanceCount>& eachBefore) {
    const int part = kLevelOrder[level];
    for (const Member& m : chosen_[level]->Members) {
      if (judged_ >= judgeBudget_) {
        budgetSpent_ = true;
        return;
      }
      std::array<long long, kResistanceCount> each = eachBefore;
      for (int r = 0; r < kResistanceCount; ++r) each[r] += m.Each[r];
      if (MembersBelowFloor(level, defenceBefore + m.Defence, each)) continue;
      memberIds_[part] = m.Id;
      if (level + 1 < kPartCount) {
        CountFiltered(level + 1, defenceBefore + m.Defence, each);
      } else {
        ++judged_;
        if (filtered_->Judge(memberIds_) != BuildJudge::kRejected) ++accepted_;
      }
    }
  }

  // Every build of the accepted groups that can still rank, strongest pieces first.
  void Enumerate(int level, long long primaryBefore, long long defenceBefore,
                 long long resistanceBefore,
                 const std::array<long long, kResistanceCount>& eachBefore) {
    const int part = kLevelOrder[level];
    for (const Member& m : chosen_[level]->Members) {
      const long long primary = primaryBefore + m.Primary;
      const long long defence = defenceBefore + m.Defence;
      const long long resistance = resistanceBefore + m.Resistance;
      std::array<long long, kResistanceCount> each = eachBefore;
      for (int r = 0; r < kResistanceCount; ++r) each[r] += m.Each[r];
      if (filtered_ && MembersBelowFloor(level, defence, each)) continue;
      if (Full()) {
        const Key& worst = kept_.front().Rank;
        const long long primaryBound = primary + restGroupPrimary_[level + 1];
        // Members come by the key's share first, then by defence: no later one ranks higher.
        if (primaryBound < worst.Primary ||
            (primaryBound == worst.Primary &&
             defence + restGroupDefence_[level + 1] < worst.Defence)) {
          cutByRank_ = true;
          break;
        }
        memberIds_[part] = m.Id;
        Key bound;
        bound.Primary = primaryBound;
        bound.Defence = defence + restGroupDefence_[level + 1];
        bound.Resistance = resistance + restGroupResistance_[level + 1];
        bound.Ids = groupMinId_;
        for (int done = 0; done <= level; ++done) {
          bound.Ids[kLevelOrder[done]] = memberIds_[kLevelOrder[done]];
        }
        if (!bound.BetterThan(worst)) {
          cutByRank_ = true;
          continue;
        }
      }
      memberIds_[part] = m.Id;
      if (level + 1 < kPartCount) {
        Enumerate(level + 1, primary, defence, resistance, each);
      } else if (!filtered_) {
        Keep({{primary, defence, resistance, memberIds_}, weaponSlots_});
      } else {
        KeepFiltered(primary, defence, resistance);
      }
    }
  }

  // A build of accepted groups that the filter judges: it may need more weapon slots, and a key
  // of the plans takes only the plans it lets pass.
  void KeepFiltered(long long primary, long long defence, long long resistance) {
    const int8_t verdict = filtered_->Judge(memberIds_);
    if (verdict == BuildJudge::kRejected) return;
    ++accepted_;
    if (KeyOfPlans(key_)) {
      const PlanMeasure measure = filtered_->Measure(memberIds_, verdict);
      primary = key_ == RankKey::FreeSlots ? measure.FreeSlots : -measure.Decorations;
    }
    Keep({{primary, defence, resistance, memberIds_}, verdict});
  }

  void Keep(const Kept& kept) {
    if (!Full()) {
      kept_.push_back(kept);
      std::push_heap(kept_.begin(), kept_.end(), Worse);
    } else if (kept.Rank.BetterThan(kept_.front().Rank)) {
      std::pop_heap(kept_.begin(), kept_.end(), Worse);
      kept_.back() = kept;
      std::push_heap(kept_.begin(), kept_.end(), Worse);
      cutByRank_ = true;  // the one it replaced was accepted but is not kept
    } else {
      cutByRank_ = true;
    }
  }

  const GameCatalogue& catalogue_;
  const SkillPointTables& tables_;
  const SearchInputs& inputs_;
  const bool counting_;
  const RankKey key_;
  const int limit_;
  const long long judgeBudget_;
  const std::atomic<bool>& stop_;
  const std::function<void(long long)>& progress_;
  BuildJudge judge_;                    // of groups: the request alone
  BuildEvaluator bound_;                // the judge's first bound, asked ahead of it
  std::optional<BuildJudge> filtered_;  // of builds, when the inputs' filter lets not all pass

  int count_ = 0;
  std::array<int, kMaxRequestedSkills> sign_{};
  Values need_{};
  std::array<std::array<long long, kMaxSlots + 1>, kMaxRequestedSkills> fill_{};
  Values base_{};               // the charm and the weapon
  Values baseOwn_{};            // the charm's points alone
  Values mostPerDecoration_{};  // the most one decoration adds to a skill, body-doubled
  long long baseSlots_ = 0;     // the charm's and the weapon's slots

  std::vector<BuildEvaluator::PieceKind> lastKinds_;               // of the last level's groups
  std::vector<std::optional<BuildEvaluator::SlotReach>> reaches_;  // ReachOf, by slot layout
  BuildEvaluator::SlotReach otherReach_;
  std::vector<Lanes> lastBrings_;       // per group of the last level: SortLastGroups
  bool lastBringsFit_ = true;           // every one of them fits its lanes
  std::vector<Quad> lastBringsByLane_;  // lastBrings_ by lane: [lane * blocks + block]
  std::vector<Quad> lastDoubles_;       // per block: -1 for a body-doubling group
  std::vector<long long> lastDefence_;  // per group: its most defence
  std::vector<uint8_t> lastRejected_;   // per group of the last level: rejected by the bound
  bool allLastRejected_ = false;        // every one of them (lastRejected_ not written then)
  std::vector<double> lastKindUnits_;   // per kind: the most units its groups' points bring
  struct Covered {
    double Plain;     // of the kinds that do not double the body
    double Doubling;  // the most the doubling kinds' slots supply (0: none)
  };
  std::vector<Covered> covered_;  // MostShortfallCovered, by slot layout (-1: not yet)
  double bodyUnits_ = 0.0;        // the units the chosen body's points bring
  std::vector<std::vector<uint8_t>> kindRejected_;  // scratch: the same, by kind
  BuildShape beforeLastTwo_;  // the bound's shape of the groups chosen before the last two

  // Per level (kLevelOrder): its groups and what the bounds read of them.
  std::array<std::vector<Group>, kPartCount> groups_;
  std::array<long long, kPartCount> maxPrimary_{};
  std::array<long long, kPartCount> maxDefence_{};
  std::array<long long, kPartCount> maxResistance_{};
  std::array<int, kPartCount> maxSlots_{};
  std::array<std::array<long long, kResistanceCount>, kPartCount> maxEach_{};
  std::array<long long, kPartCount + 1> restPrimary_{};  // levels after: from level + 1
  std::array<long long, kPartCount + 1> restDefence_{};
  std::array<long long, kPartCount + 1> restResistance_{};
  std::array<long long, kPartCount + 1> restSlots_{};
  std::array<std::array<long long, kResistanceCount>, kPartCount + 1> restEach_{};
  std::array<int, kPartCount> minId_{};  // per part
  std::array<Values, kPartCount> bestPlain_{};
  std::array<Values, kPartCount> doublerFill_{};
  std::array<Values, kPartCount> bestOwn_{};  // the best points alone of a plain piece
  std::array<bool, kPartCount> hasDoubler_{};

  // The groups chosen so far.
  std::array<const Group*, kPartCount> chosen_{};
  std::array<int, kPartCount> groupIds_{};  // per part: the lowest ID of its chosen group
  long long primary_ = 0, slots_ = 0;       // the chosen groups' best share of the key, slots
  long long defence_ = 0, resistance_ = 0;  // the chosen groups' best
  std::array<long long, kResistanceCount> each_{};
  Values have_{};       // what the chosen groups, their slots, the charm and the weapon give
  Values bodyValue_{};  // the body's points and slots, which a body-doubling piece repeats
  Values haveOwn_{};    // the chosen groups' points and the charm's, without decorations
  Values bodyOwn_{};

  // The builds of one accepted combination of groups.
  int8_t weaponSlots_ = 0;
  long long groupPrimary_ = 0;                // a key of the plans, the same for all of them
  std::array<int, kPartCount> groupMinId_{};  // per part
  std::array<long long, kPartCount + 1> restGroupPrimary_{};
  std::array<long long, kPartCount + 1> restGroupDefence_{};
  std::array<std::array<long long, kResistanceCount>, kPartCount + 1> restGroupEach_{};
  std::array<long long, kPartCount + 1> restGroupResistance_{};
  std::array<int, kPartCount> memberIds_{};

  std::vector<Kept> kept_;  // a heap, the worst on top
  long long accepted_ = 0;
  long long judged_ = 0;
  bool cutByRank_ = false;
  bool budgetSpent_ = false;
};

}  // namespace

StrongestOutcome RunStrongestSearch(const GameCatalogue& catalogue, const SkillPointTables& tables,
                                    const SearchInputs& inputs, int limit,
                                    const std::atomic<bool>& stop,
                                    const std::function<void(long long)>& progress, RankKey key) {
  return StrongestSearch(catalogue, tables, inputs, Walk::Rank, limit, LLONG_MAX, stop, progress,
                         key)
      .Run();
}

StrongestCount CountStrongestBuilds(const GameCatalogue& catalogue, const SkillPointTables& tables,
                                    const SearchInputs& inputs, long long judgeBudget,
                                    const StrongestOutcome* ranked, const std::atomic<bool>& stop,
                                    const std::function<void(long long)>& progress) {
  StrongestCount count = StrongestSearch(catalogue, tables, inputs, Walk::Count, 0, judgeBudget,
                                         stop, progress, RankKey::Defence)
                             .Count();
  if (count.Exact || !count.Completed) return count;
  // The walk goes deep before it goes wide; the ranked search cuts what cannot place and so
  // meets builds the walk's budget did not reach.
  StrongestOutcome own;
  if (!ranked) {
    const long long walked = count.Judged;
    own = StrongestSearch(
              catalogue, tables, inputs, Walk::Rank, kMaxResults, LLONG_MAX, stop,
              [&progress, walked](long long judged) {
                if (progress) progress(walked + judged);
              },
              RankKey::Defence)
              .Run();
    if (!own.Completed) return {false, count.Builds, false, count.Judged + own.Judged};
    count.Judged += own.Judged;
    ranked = &own;
  }
  if (ranked->CountExact) return {true, ranked->Accepted, true, count.Judged};
  count.Builds = std::max(count.Builds, ranked->Accepted);
  return count;
}

int ResistanceOfKey(RankKey key) {
  switch (key) {
    case RankKey::Fire:
      return 0;
    case RankKey::Water:
      return 1;
    case RankKey::Ice:
      return 2;
    case RankKey::Thunder:
      return 3;
    case RankKey::Dragon:
      return 4;
    default:
      return -1;
  }
}

bool RanksAbove(const RankedBuild& a, const RankedBuild& b) {
  if (a.Primary != b.Primary) return a.Primary > b.Primary;
  if (a.Defence != b.Defence) return a.Defence > b.Defence;
  if (a.Resistance != b.Resistance) return a.Resistance > b.Resistance;
  return EquipIdsOf(a.Result) < EquipIdsOf(b.Result);
}

}  // namespace vexa
