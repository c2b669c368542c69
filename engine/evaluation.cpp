#include "engine/evaluation.h"

#include <algorithm>

#include "engine/skill_point_tables.h"
#include "store/atoi.h"

namespace vexa {
namespace {

int ClampSlots(int slots) { return std::clamp(slots, 0, kMaxSlots); }

// From the most one decoration of each size (1..3) gives, the most a holder with 0..3 free
// slots gives: one decoration, or smaller ones side by side.
template <typename T>
std::array<T, 4> BestPerHolder(const std::array<T, 4>& bySize) {
  static_assert(kMaxSlots == 3);
  return {T{}, bySize[1], std::max(bySize[2], 2 * bySize[1]),
          std::max({bySize[3], bySize[2] + bySize[1], 3 * bySize[1]})};
}

}  // namespace

int TakeHolder(std::array<int, 4>& h, int size) {
  switch (size) {
    case 1:
      if (h[1] > 0) {
        --h[1];
      } else if (h[2] > 0) {
        --h[2];
        ++h[1];
      } else if (h[3] > 0) {
        --h[3];
        ++h[2];
      } else {
        return -1;
      }
      break;
    case 2:
      if (h[2] > 0) {
        --h[2];
      } else if (h[3] > 0) {
        --h[3];
        ++h[1];
      } else {
        return -1;
      }
      break;
    case 3:
      if (h[3] > 0) {
        --h[3];
      } else {
        return -1;
      }
      break;
    default:
      break;
  }
  return h[1] + 2 * h[2] + 3 * h[3];
}

std::array<int, kPartCount> EquipIdsOf(const MatchResult& result) {
  std::array<int, kPartCount> ids{};
  for (int part = 0; part < kPartCount; ++part) ids[part] = AtoI(result.EquipIDs[part]);
  return ids;
}

size_t BuildEvaluator::ShapeKeyHash::operator()(const ShapeKey& key) const {
  uint64_t h = 1469598103934665603ull;
  for (int v : key.Values) {
    h ^= static_cast<uint32_t>(v);
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h ^ (h >> 29));
}

BuildEvaluator::BuildEvaluator(const SkillPointTables& tables, std::vector<RequestedSkill> skills,
                               const std::vector<int>& relevantDecos, const StoneSpec& stone,
                               int weaponSlotNum)
    : skills_(std::move(skills)),
      count_(static_cast<int>(std::min<size_t>(skills_.size(), kMaxRequestedSkills))),
      charmSlots_(ClampSlots(stone.SlotNum)),
      weaponSlots_(ClampSlots(weaponSlotNum)),
      weighted_(0, {}) {
  skills_.resize(count_);
  for (int d : relevantDecos) {
    if (d >= 0 && d < kSearchDecoLimit) AddDecoration(tables, d);
  }
  ComputeBounds();
  std::vector<WeightedSlotBound::Decoration> help;
  for (const Deco& deco : decos_) {
    WeightedSlotBound::Decoration d;
    d.Size = deco.Size;
    for (int k = 0; k < count_; ++k) {
      d.Help[k] = skills_[k].Threshold < 0 ? -deco.Adds[k] : deco.Adds[k];
    }
    help.push_back(d);
  }
  weighted_ = WeightedSlotBound(count_, help);
  CopyArmour(tables);
  AddCharm(stone);
}

void BuildEvaluator::AddDecoration(const SkillPointTables& tables, int d) {
  const DecoInfo& info = tables.Decos[d];
  Deco deco;
  deco.Id = d;
  deco.Size = info.SlotNum;
  for (int k = 0; k < count_; ++k) {
    const int system = skills_[k].System;
    deco.Points[k] = tables.DecoPoints[d][system];
    // Placing it adds its points in its first system, then in its second (both read from the
    // decoration's points table), to whichever positions use those systems.
    if (info.SkillRankID1 == system) deco.Adds[k] += tables.DecoPoints[d][info.SkillRankID1];
    if (info.SkillRankID2 == system) deco.Adds[k] += tables.DecoPoints[d][info.SkillRankID2];
  }
  decos_.push_back(deco);
}

void BuildEvaluator::ComputeBounds() {
  // The best single decoration of each size first, then what a holder of each size takes.
  std::array<PerHolder, kMaxRequestedSkills> raiseBy{}, lowerBy{};
  for (const Deco& deco : decos_) {
    for (int k = 0; k < count_; ++k) {
      int& raise = raiseBy[k][deco.Size];
      int& lower = lowerBy[k][deco.Size];
      raise = std::max(raise, deco.Adds[k]);
      lower = std::max(lower, -deco.Adds[k]);
      if (skills_[k].Threshold > 0 && deco.Adds[k] > 0) {
        bestRaisePerSlot_[k] =
            std::max(bestRaisePerSlot_[k], static_cast<double>(deco.Adds[k]) / deco.Size);
      }
    }
  }
  for (int k = 0; k < count_; ++k) {
    raiseIn_[k] = BestPerHolder(raiseBy[k]);
    lowerIn_[k] = BestPerHolder(lowerBy[k]);
    if (bestRaisePerSlot_[k] > 0.0) raiseUnit_[k] = 1.0 / bestRaisePerSlot_[k];
  }
  std::array<double, 4> unitsBy{};
  for (const Deco& deco : decos_) {
    double units = 0.0;
    for (int k = 0; k < count_; ++k) {
      if (bestRaisePerSlot_[k] > 0.0 && deco.Adds[k] > 0) {
        units += deco.Adds[k] / bestRaisePerSlot_[k];
      }
    }
    unitsBy[deco.Size] = std::max(unitsBy[deco.Size], units);
  }
  unitsIn_ = BestPerHolder(unitsBy);
}

void BuildEvaluator::CopyArmour(const SkillPointTables& tables) {
  for (int part = 0; part < kPartCount; ++part) {
    // The rows past the highest loaded ID are all zero: a piece there counts as none (ShapeOf),
    // which sums, slots and doubles exactly what a zero row would.
    const int end = std::clamp(tables.EquipIdEnd[part], 0, kEquipIdLimit);
    equipPoints_[part].resize(end);
    equipSlots_[part].resize(end);
    doubler_[part].resize(end);
    for (int id = 0; id < end; ++id) {
      for (int k = 0; k < count_; ++k) {
        equipPoints_[part][id][k] = tables.EquipPoints[part][id][skills_[k].System];
      }
      equipSlots_[part][id] = static_cast<uint8_t>(ClampSlots(tables.EquipSlotNum[part][id]));
      doubler_[part][id] = tables.IsBodyDoubler(part, id) ? 1 : 0;
    }
  }
}

void BuildEvaluator::AddCharm(const StoneSpec& stone) {
  for (int k = 0; k < count_; ++k) {
    if (stone.SkillRankID1 == skills_[k].System) charmPoints_[k] += stone.SkillRankPoint1;
    if (stone.SkillRankID2 == skills_[k].System) charmPoints_[k] += stone.SkillRankPoint2;
  }
}

bool BuildEvaluator::Active(int position, int points) const {
  const int threshold = skills_[position].Threshold;
  return (threshold > 0 && points >= threshold) || (threshold < 0 && points <= threshold);
}

bool BuildEvaluator::AsksForDecorations(int position, int need) const {
  // A negative skill is never reached with decorations; a surplus toward it must not make the
  // fitting look for points it cannot use.
  return need > 0 && skills_[position].Threshold >= 0;
}

BuildShape BuildEvaluator::ShapeOf(const std::array<int, kPartCount>& equipIds) const {
  static constexpr std::array<int, kMaxRequestedSkills> kNoPoints{};
  BuildShape shape;
  auto valid = [this](int part, int id) {
    return id >= 0 && static_cast<size_t>(id) < equipSlots_[part].size();
  };
  const int body = equipIds[kBody];
  const auto& bodyPoints = valid(kBody, body) ? equipPoints_[kBody][body] : kNoPoints;
  for (int part = 0; part < kPartCount; ++part) {
    const int id = equipIds[part];
    const bool present = valid(part, id);
    const int slots = present ? equipSlots_[part][id] : 0;
    if (part == kBody) {
      shape.BodySlots = slots;
    } else {
      ++shape.Holders[slots];
    }
    const bool doubler = part != kBody && present && doubler_[part][id];
    shape.Doublers += doubler;
    // A body-doubling piece counts the body's points instead of its own. Every row has all
    // the lanes, zero past the requested skills, so they are summed whole.
    const auto& points = doubler ? bodyPoints : present ? equipPoints_[part][id] : kNoPoints;
    for (int k = 0; k < kMaxRequestedSkills; ++k) shape.Have[k] += points[k];
  }
  ++shape.Holders[charmSlots_];
  ++shape.Holders[weaponSlots_];
  shape.AllActive = true;
  for (int k = 0; k < count_; ++k) {
    shape.Have[k] += charmPoints_[k];
    if (!Active(k, shape.Have[k])) shape.AllActive = false;
  }
  return shape;
}

int BuildEvaluator::RaiseInSlots(int position, int slots) const {
  // A holder of h slots takes at most raiseIn_[h], so the slots take at most the best rate of
  // any holder size times their number.
  int most = 0;
  for (int h = 1; h <= kMaxSlots; ++h) {
    most = std::max(most, raiseIn_[position][h] * slots / h);
  }
  return most;
}

BuildEvaluator::Piece BuildEvaluator::PieceOf(int part, int id) const {
  Piece piece;
  if (part < 0 || part >= kPartCount || id < 0 ||
      static_cast<size_t>(id) >= equipSlots_[part].size()) {
    return piece;
  }
  piece.Points = equipPoints_[part][id];
  piece.Slots = equipSlots_[part][id];
  piece.Doubler = part != kBody && doubler_[part][id];
  return piece;
}

std::vector<BuildEvaluator::PieceKind> BuildEvaluator::KindsOf(int part,
                                                               const std::vector<int>& ids) const {
  std::vector<PieceKind> kinds;
  for (size_t i = 0; i < ids.size(); ++i) {
    const Piece piece = PieceOf(part, ids[i]);
    auto kind = std::find_if(kinds.begin(), kinds.end(), [&piece](const PieceKind& k) {
      return k.Best.Slots == piece.Slots && k.Best.Doubler == piece.Doubler;
    });
    if (kind == kinds.end()) {
      kinds.push_back({piece, {}, {}});
      kind = kinds.end() - 1;
    }
    for (int k = 0; k < count_; ++k) {
      int& best = kind->Best.Points[k];
      best = skills_[k].Threshold < 0 ? std::min(best, piece.Points[k])
                                      : std::max(best, piece.Points[k]);
    }
    kind->Points.push_back(piece.Points);
    kind->Members.push_back(i);
  }
  return kinds;
}

BuildShape BuildEvaluator::ShapeWith(const BuildShape& without, int bodyId, int part,
                                     int id) const {
  if (part == kBody) return without;
  return ShapeWith(without, bodyId, PieceOf(part, id));
}

BuildShape BuildEvaluator::ShapeWith(const BuildShape& without, int bodyId,
                                     const Piece& piece) const {
  BuildShape shape = without;
  --shape.Holders[0];
  ++shape.Holders[ClampSlots(piece.Slots)];
  shape.Doublers += piece.Doubler;
  if (piece.Doubler && (bodyId < 0 || static_cast<size_t>(bodyId) >= equipSlots_[kBody].size())) {
    return shape;  // it doubles no body: no points
  }
  const auto& added = piece.Doubler ? equipPoints_[kBody][bodyId] : piece.Points;
  shape.AllActive = true;
  for (int k = 0; k < count_; ++k) {
    shape.Have[k] += added[k];
    if (!Active(k, shape.Have[k])) shape.AllActive = false;
  }
  return shape;
}

bool BuildEvaluator::Hopeless(const BuildShape& shape) const {
  return !shape.AllActive && Hopeless(shape.Have, ReachOf(shape));
}

bool BuildEvaluator::PassesFinalCheck(const BuildShape& shape, const FitState& state) const {
  for (int k = 0; k < count_; ++k) {
    if (!Active(k, shape.Have[k] + state.Points[k])) return false;
  }
  return true;
}

BuildEvaluator::SlotReach BuildEvaluator::ReachOf(const std::array<int, 4>& holders, int bodyFree,
                                                  int doublers) const {
  // What the free holders and the body's free slots (which count once more per doubler) can
  // take, from a table of what one holder of each size takes. Points, holder counts and the
  // tables are all small, so int sums cannot overflow.
  const int h1 = holders[1], h2 = holders[2], h3 = holders[3];
  const int body = std::clamp(bodyFree, 0, kMaxSlots);
  const int mult = doublers + 1;
  SlotReach reach;
  // Only what the bound reads: a positive skill is raised, a negative one lowered.
  for (int k = 0; k < count_; ++k) {
    if (skills_[k].Threshold > 0) {
      const PerHolder& raise = raiseIn_[k];
      reach.Raise[k] = h1 * raise[1] + h2 * raise[2] + h3 * raise[3] + mult * raise[body];
    } else {
      const PerHolder& lower = lowerIn_[k];
      reach.Lower[k] = h1 * lower[1] + h2 * lower[2] + h3 * lower[3] + mult * lower[body];
    }
  }
  reach.Units = h1 * unitsIn_[1] + h2 * unitsIn_[2] + h3 * unitsIn_[3] + mult * unitsIn_[body];
  return reach;
}

bool BuildEvaluator::Hopeless(const std::array<int, kMaxRequestedSkills>& have,
                              const SlotReach& reach) const {
  double units = 0.0;
  for (int k = 0; k < count_; ++k) {
    const int points = have[k];
    const int threshold = skills_[k].Threshold;
    if (threshold > 0) {
      if (points >= threshold) continue;
      if (points + reach.Raise[k] < threshold) return true;
      units += (threshold - points) * raiseUnit_[k];
    } else if (threshold < 0) {
      if (points <= threshold) continue;
      if (points - reach.Lower[k] > threshold) return true;
    } else {
      return true;  // a zero threshold is never reached
    }
  }
  // A small margin keeps rounding from ever rejecting a build that fits exactly.
  return units > reach.Units * (1.0 + 1e-9) + 1e-9;
}

double BuildEvaluator::Shortfall(const std::array<int, kMaxRequestedSkills>& have) const {
  double units = 0.0;
  for (int k = 0; k < count_; ++k) {
    const int threshold = skills_[k].Threshold;
    if (threshold > 0 && have[k] < threshold) units += (threshold - have[k]) * raiseUnit_[k];
  }
  return units;
}

double BuildEvaluator::UnitsBrought(const std::array<int, kMaxRequestedSkills>& added) const {
  double units = 0.0;
  for (int k = 0; k < count_; ++k) {
    if (skills_[k].Threshold > 0 && added[k] > 0) units += added[k] * raiseUnit_[k];
  }
  return units;
}

bool BuildEvaluator::MarkHopeless(const std::array<int, kMaxRequestedSkills>& base,
                                  const std::vector<std::array<int, kMaxRequestedSkills>>& added,
                                  const SlotReach& reach, uint8_t* hopeless) const {
  bool all = true;
  for (size_t i = 0; i < added.size(); ++i) {
    std::array<int, kMaxRequestedSkills> have = base;
    for (int k = 0; k < count_; ++k) have[k] += added[i][k];
    hopeless[i] = Hopeless(have, reach);
    all = all && hopeless[i];
  }
  return all;
}

bool BuildEvaluator::Hopeless(const BuildShape& shape, const FitState& state) const {
  // The bound of Hopeless(have, ReachOf(...)), worked out skill by skill so that the first
  // skill out of reach ends it: the fitting asks it of every partial plan.
  const int h1 = state.Holders[1], h2 = state.Holders[2], h3 = state.Holders[3];
  const int body = std::clamp(state.BodyFree, 0, kMaxSlots);
  const int mult = shape.Doublers + 1;
  double units = 0.0;
  for (int k = 0; k < count_; ++k) {
    const int points = shape.Have[k] + state.Points[k];
    const int threshold = skills_[k].Threshold;
    if (threshold > 0) {
      if (points >= threshold) continue;
      const PerHolder& raise = raiseIn_[k];
      if (points + h1 * raise[1] + h2 * raise[2] + h3 * raise[3] + mult * raise[body] < threshold) {
        return true;
      }
      units += (threshold - points) * raiseUnit_[k];
    } else if (threshold < 0) {
      if (points <= threshold) continue;
      const PerHolder& lower = lowerIn_[k];
      if (points - (h1 * lower[1] + h2 * lower[2] + h3 * lower[3] + mult * lower[body]) >
          threshold) {
        return true;
      }
    } else {
      return true;  // a zero threshold is never reached
    }
  }
  // A small margin keeps rounding from ever rejecting a build that fits exactly.
  const double supplied =
      h1 * unitsIn_[1] + h2 * unitsIn_[2] + h3 * unitsIn_[3] + mult * unitsIn_[body];
  return units > supplied * (1.0 + 1e-9) + 1e-9;
}

bool BuildEvaluator::RuledOutByWeights(const BuildShape& shape, bool keptOnly) {
  std::array<int, kMaxRequestedSkills> need{};
  for (int k = 0; k < count_; ++k) {
    const int threshold = skills_[k].Threshold;
    need[k] = threshold < 0 ? shape.Have[k] - threshold : threshold - shape.Have[k];
  }
  const int multiple = shape.Doublers + 1;
  if (keptOnly ? !weighted_.RulesOutByKept(need, shape.Holders, shape.BodySlots, multiple)
               : !weighted_.RulesOut(need, shape.Holders, shape.BodySlots, multiple)) {
    return false;
  }
  ++stats_.RuledOut;
  return true;
}

bool BuildEvaluator::Evaluate(const std::array<int, kPartCount>& equipIds) {
  return EvaluateShape(ShapeOf(equipIds));
}

bool BuildEvaluator::EvaluateShape(const BuildShape& shape) {
  if (shape.AllActive) return true;
  FitState start;
  start.Holders = shape.Holders;
  start.BodyFree = shape.BodySlots;
  // Most builds of a wide search fall short by more than their slots can hold: that bound is
  // cheaper than the cache, and the fitting would answer with it first anyway.
  if (Hopeless(shape, start)) {
    ++stats_.Hopeless;
    return false;
  }
  // Weights that ruled out earlier builds rule out most of those that follow, and asking them
  // costs less than finding the shape in the cache.
  if (RuledOutByWeights(shape, true)) return false;

  // Points past a threshold that no decoration can move back do not change what the fitting
  // can do, so such builds share one key.
  ShapeKey key;
  for (int k = 0; k < count_; ++k) {
    const int threshold = skills_[k].Threshold;
    int have = shape.Have[k];
    if (threshold > 0 && lowerIn_[k][1] == 0 && lowerIn_[k][kMaxSlots] == 0) {
      have = std::min(have, threshold);
    }
    if (threshold < 0 && raiseIn_[k][kMaxSlots] == 0) have = std::max(have, threshold);
    key.Values[k] = have;
  }
  key.Values[kMaxRequestedSkills + 0] = shape.Holders[1];
  key.Values[kMaxRequestedSkills + 1] = shape.Holders[2];
  key.Values[kMaxRequestedSkills + 2] = shape.Holders[3];
  key.Values[kMaxRequestedSkills + 3] = shape.BodySlots;
  key.Values[kMaxRequestedSkills + 4] = shape.Doublers;
  auto cached = cache_.find(key);
  if (cached != cache_.end()) {
    ++stats_.CacheHits;
    return cached->second;
  }
  ++stats_.Fitted;
  const bool accepted = !RuledOutByWeights(shape, false) && SearchBody(shape, 0, start, true);
  cache_.emplace(key, accepted);
  return accepted;
}

// Body pass at `position`: the plan goes on unchanged, and so does every body filling made
// from it for this position.
bool BuildEvaluator::SearchBody(const BuildShape& shape, int position, const FitState& state,
                                bool bounded) {
  if (!bounded && Hopeless(shape, state)) return false;
  if (position == count_) {
    // The main pass fills holders only; what is left of the body stays empty.
    FitState main = state;
    main.BodyFree = 0;
    return SearchMain(shape, 0, main);
  }
  if (SearchBody(shape, position + 1, state, true)) return true;
  const int need = skills_[position].Threshold - shape.Have[position] - state.Points[position];
  if (AsksForDecorations(position, need) && state.BodyFree > 0) {
    return FillBody(shape, position, state, 0, need);
  }
  return false;
}

bool BuildEvaluator::FillBody(const BuildShape& shape, int position, const FitState& state,
                              size_t start, int need) {
  const int mult = shape.Doublers + 1;
  for (size_t i = start; i < decos_.size(); ++i) {
    const Deco& deco = decos_[i];
    if (deco.Points[position] <= 0) continue;
    FitState next = state;
    next.BodyFree -= deco.Size;
    if (next.BodyFree < 0) continue;
    for (int k = 0; k < count_; ++k) next.Points[k] += mult * deco.Adds[k];
    ++stats_.PlansCreated;
    // Every partial filling is a plan of its own.
    if (SearchBody(shape, position + 1, next)) return true;
    const int rest = need - mult * deco.Points[position];
    if (next.BodyFree > 0 && rest > 0 && FillBody(shape, position, next, i, rest)) return true;
  }
  return false;
}

// Main pass at `position`: a plan that still needs points is replaced by its completions,
// which the same position then looks at again.
bool BuildEvaluator::SearchMain(const BuildShape& shape, int position, const FitState& state,
                                bool bounded) {
  if (position == count_) return PassesFinalCheck(shape, state);
  if (!bounded && Hopeless(shape, state)) return false;
  const int need = skills_[position].Threshold - shape.Have[position] - state.Points[position];
  if (!AsksForDecorations(position, need)) return SearchMain(shape, position + 1, state, true);

  return FillMain(shape, position, state, 0, need);
}

bool BuildEvaluator::FillMain(const BuildShape& shape, int position, const FitState& state,
                              size_t start, int need) {
  for (size_t i = start; i < decos_.size(); ++i) {
    const Deco& deco = decos_[i];
    if (deco.Points[position] <= 0) continue;
    FitState next = state;
    if (TakeHolder(next.Holders, deco.Size) < 0) continue;
    for (int k = 0; k < count_; ++k) next.Points[k] += deco.Adds[k];
    const int rest = need - deco.Points[position];
    if (rest <= 0) {
      ++stats_.PlansCreated;
      if (SearchMain(shape, position, next)) return true;
    } else if (!Hopeless(shape, next) && FillMain(shape, position, next, i, rest)) {
      return true;
    }
  }
  return false;
}

void OrderSkillsByShortfall(const SkillPointTables& tables,
                            const std::vector<RequestedSkill>& skills,
                            const std::array<int, kPartCount>& equipIds,
                            std::vector<std::string>& skillNames) {
  const size_t n = std::min({skillNames.size(), skills.size(), size_t{kMaxRequestedSkills}});
  std::vector<int> shortfall(n);
  for (size_t i = 0; i < n; ++i) {
    int raw = 0;
    for (int part = 0; part < kPartCount; ++part) {
      const int id = equipIds[part];
      if (id >= 0 && id < kEquipIdLimit) raw += tables.EquipPoints[part][id][skills[i].System];
    }
    shortfall[i] = skills[i].Threshold - raw;
  }
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (shortfall[i] > shortfall[j]) {
        std::swap(shortfall[i], shortfall[j]);
        std::swap(skillNames[i], skillNames[j]);
      }
    }
  }
}

}  // namespace vexa
