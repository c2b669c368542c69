/*
 * Takes the parts in kLevelOrder, extends every record in current_ with each candidate of the next
 * part, and puts the frontier of the result back in current_. The last part is only counted: Build
 * derives its builds from an index, using current_ and lastBases_, so they stay valid until the
 * next Run. A stop empties both, which leaves no builds. The tables, candidate lists and stop flag
 * are held by reference and must outlive the search.
 */
#include "engine/combination_search.h"

#include <algorithm>

#include "engine/reach_filter.h"
#include "engine/skill_point_tables.h"
#include "engine/sorted_frontier.h"

namespace vexa {
namespace {

constexpr int kZeroPoints[kSkillSystemLimit] = {};

// A level of this many offers or more (and within reason) is ranked all at once
// (sorted_frontier.h), which is faster on wide levels; its records take 56 bytes each.
constexpr size_t kWholeLevelFrom = 4096;
constexpr size_t kWholeLevelTo = size_t{1} << 19;

// Keeps every record offered, in order.
struct AllOffers {
  std::vector<PartialBuild> Records;
  void Offer(const PartialBuild& record) { Records.push_back(record); }
};

// Offers `Next` the records the filter keeps.
template <typename Sink>
struct Filtered {
  const ReachFilter& Filter;
  size_t Level;
  Sink& Next;
  long long Dropped = 0;
  void Offer(const PartialBuild& record) {
    if (Filter.Keeps(Level, record)) {
      Next.Offer(record);
    } else {
      ++Dropped;
    }
  }
};

}  // namespace

CombinationSearch::CombinationSearch(const SkillPointTables& tables,
                                     const std::vector<RequestedSkill>& skills,
                                     const std::array<std::vector<int>, kPartCount>& candidates,
                                     const std::atomic<bool>& stop,
                                     std::function<void(int)> progress)
    : tables_(tables), candidates_(candidates), stop_(stop), progress_(std::move(progress)) {
  // Skills past the eighth are ignored; every later loop over the two arrays ends at count_.
  for (const RequestedSkill& skill : skills) {
    if (count_ == kMaxRequestedSkills) break;
    systems_[count_] = skill.System;
    thresholds_[count_] = skill.Threshold;
    ++count_;
  }
}

const int* CombinationSearch::PointsRow(int part, int id) const {
  // An ID outside the table adds no points instead of indexing past the array; Slots answers 0 for
  // it likewise.
  if (id < 0 || id >= kEquipIdLimit) return kZeroPoints;
  return tables_.EquipPoints[part][id];
}

int CombinationSearch::Slots(int part, int id) const {
  return id >= 0 && id < kEquipIdLimit ? tables_.EquipSlotNum[part][id] : 0;
}

bool CombinationSearch::IsDoubler(int part, int id) const {
  return tables_.IsBodyDoubler(part, id);
}

template <typename Sink>
bool CombinationSearch::ExtendLevel(int part, int& examinedCount, Sink& next) const {
  // A part without candidates also leaves current_ empty, and the next part then starts afresh
  // with each candidate alone.
  const bool firstLevel = current_.empty();
  for (int id : candidates_[part]) {
    PartialBuild a;
    a.EquipIDs[part] = id;
    const int* points = PointsRow(part, id);
    for (int k = 0; k < count_; ++k) a.SkillPoints[k] = points[systems_[k]];
    a.SlotTotal = Slots(part, id);

    if (firstLevel) {
      next.Offer(a);
    } else {
      // The body's points are added a second time in place of the piece's own: 5 points so far, 3
      // of them from the body, become 8. The slots added are still the piece's.
      const bool doubler = IsDoubler(part, id);
      for (const PartialBuild& previous : current_) {
        PartialBuild b;
        b.EquipIDs = previous.EquipIDs;
        b.EquipIDs[part] = id;
        // A body-doubling piece counts the points of the body already chosen.
        const int* added = doubler ? PointsRow(kBody, previous.EquipIDs[kBody]) : nullptr;
        for (int k = 0; k < count_; ++k) {
          b.SkillPoints[k] =
              previous.SkillPoints[k] + (doubler ? added[systems_[k]] : a.SkillPoints[k]);
        }
        b.SlotTotal = previous.SlotTotal + a.SlotTotal;
        ++examinedCount;
        if (examinedCount % kProgressSteps == 0 && progress_) progress_(examinedCount);
        next.Offer(b);
        // This leaves only the inner loop; the check after it ends the level.
        if (Stopped()) break;
      }
    }
    if (Stopped()) return false;
  }
  return true;
}

bool CombinationSearch::CountLastLevel(int& examinedCount) {
  if (current_.empty()) return !Stopped();  // every leg alone: no extension steps
  const long long steps =
      static_cast<long long>(current_.size()) * candidates_[kLevelOrder.back()].size();
  const long long end = examinedCount + steps;
  if (progress_) {
    // Starts at the first multiple above the current count, so none is reported twice: from 1200
    // with 900 steps it reports 1500 and 2000, and the count ends at 2100.
    for (long long at =
             (examinedCount / kProgressSteps + 1) * static_cast<long long>(kProgressSteps);
         at <= end; at += kProgressSteps) {
      examinedCount = static_cast<int>(at);
      progress_(examinedCount);
      if (Stopped()) return false;
    }
  }
  examinedCount = static_cast<int>(end);
  return !Stopped();
}

// `i` must be below BuildCount(), which also rules out dividing by a zero lastBases_. With 3
// records, build 7 is record 1 with leg candidate 2.
std::array<int, kPartCount> CombinationSearch::Build(size_t i) const {
  std::array<int, kPartCount> ids{};
  if (!current_.empty()) ids = current_[i % lastBases_].EquipIDs;
  ids[kLevelOrder.back()] = candidates_[kLevelOrder.back()][i / lastBases_];
  return ids;
}

template <typename Sink>
bool CombinationSearch::Extend(size_t level, int& examinedCount, Sink& next) {
  // Reset first, so that an unfiltered level does not keep the count of an earlier one.
  dropped_ = 0;
  if (!filter_) return ExtendLevel(kLevelOrder[level], examinedCount, next);
  Filtered<Sink> filtered{*filter_, level, next};
  const bool completed = ExtendLevel(kLevelOrder[level], examinedCount, filtered);
  dropped_ = filtered.Dropped;
  return completed;
}

bool CombinationSearch::RankLevel(size_t level, int& examinedCount) {
  const int part = kLevelOrder[level];
  // Room for every record the level can make (within reason): pages are only taken as records
  // are written. A frontier is far smaller than the level, so the cap is rarely met.
  constexpr size_t kMostExpected = size_t{1} << 20;
  // Without previous records each candidate is offered once, hence at least 1. 300 records and 40
  // candidates make 12000 offers, ranked all at once; 2000 and 400 make 800000, which go through
  // ParetoFrontier.
  const size_t offers = std::max<size_t>(current_.size(), 1) * candidates_[part].size();
  bool completed = false;
  if (RankedAllAtOnce(offers)) {
    AllOffers all;
    all.Records.reserve(offers);
    completed = Extend(level, examinedCount, all);
    // ExtendLevel reads current_ throughout, so it is replaced only afterwards; the offers of a
    // stopped level are not ranked.
    current_ = completed && !Stopped() ? FrontierOf(count_, thresholds_, all.Records)
                                       : std::vector<PartialBuild>();
    levels_[level] = {part, static_cast<long long>(all.Records.size()),
                      static_cast<long long>(current_.size())};
  } else {
    ParetoFrontier next(count_, thresholds_, std::min(offers, kMostExpected));
    completed = Extend(level, examinedCount, next);
    current_ = next.TakeRecords();
    levels_[level] = {part, next.Offered(), static_cast<long long>(current_.size())};
  }
  // The flag is read again because a stop may come during the ranking, after the last offer.
  if (!completed || Stopped()) {
    current_.clear();
    return false;
  }
  return true;
}

bool CombinationSearch::RankedAllAtOnce(size_t offers) const {
  return !current_.empty() && offers >= kWholeLevelFrom && offers <= kWholeLevelTo;
}

bool CombinationSearch::Run(int& examinedCount) {
  examinedCount = 0;
  current_.clear();
  lastBases_ = 0;
  for (size_t level = 0; level + 1 < kLevelOrder.size(); ++level) {
    if (!RankLevel(level, examinedCount)) return false;
  }
  // Every build of the last level is judged and none is extended, so the level is not ranked.
  const int leg = kLevelOrder.back();
  const bool completed = CountLastLevel(examinedCount);
  // Without records, one base of no pieces still gives a build for each leg: 40 legs make 40
  // builds, and with 250 records 10000. BuildCount() reads this, so it is set before the
  // statistics.
  lastBases_ = std::max<size_t>(current_.size(), 1);
  levels_.back() = {leg, static_cast<long long>(BuildCount()), 0};
  if (!completed) {
    current_.clear();
    // Makes BuildCount() 0, so a caller finds no builds after a stop.
    lastBases_ = 0;
    return false;
  }
  return true;
}

}  // namespace vexa
