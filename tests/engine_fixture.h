// Small catalogues for the engine tests and a listener that records the worker's messages.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/match_engine.h"
#include "engine/skill_point_tables.h"
#include "store/match_database.h"
#include "test_support.h"

namespace vexa::test {

// Skill point tables filled from the catalogue of `db`, as an engine fills its own.
inline std::unique_ptr<SkillPointTables> TablesOf(const CMatchDatabase& db) {
  auto tables = std::make_unique<SkillPointTables>();
  LoadSkillPointTables(db.Catalogue(), *tables);
  return tables;
}

// Records progress and the result list; `onProgress` runs on the worker thread.
class RecordingListener : public MatchListener {
 public:
  std::function<void(int)> onProgress;

  void OnMatchProgress(int examinedCount) override {
    std::lock_guard<std::mutex> lock(mutex_);
    progress.push_back(examinedCount);
    if (onProgress) onProgress(examinedCount);
  }
  void OnMatchFinished(std::vector<MatchResult> list,
                       std::optional<NoBuildExplanation> why) override {
    std::lock_guard<std::mutex> lock(mutex_);
    results = std::move(list);
    explanation = std::move(why);
    ++finishedCount;
  }

  std::vector<int> progress;
  std::vector<MatchResult> results;
  std::optional<NoBuildExplanation> explanation;
  int finishedCount = 0;

 private:
  std::mutex mutex_;
};

// The armour IDs of results as vectors, for readable comparisons.
inline std::vector<std::vector<std::string>> Ids(const std::vector<MatchResult>& results) {
  std::vector<std::vector<std::string>> ids;
  for (const auto& r : results) ids.push_back({r.EquipIDs.begin(), r.EquipIDs.end()});
  return ids;
}

// Runs one search to its end and returns the listener.
inline std::unique_ptr<RecordingListener> RunSearch(CMatchEngine& engine,
                                                    const MatchCondition& condition,
                                                    EmptyResult empty = EmptyResult::JustFinish) {
  auto listener = std::make_unique<RecordingListener>();
  engine.Start(condition, listener.get(), empty);
  engine.WaitForWorker();
  return listener;
}

inline MatchCondition Condition(std::vector<std::string> names, int weaponSlots = 0) {
  MatchCondition c;
  c.SkillNames = std::move(names);
  c.WeaponSlotNum = weaponSlots;
  return c;
}

}  // namespace vexa::test
