// Small catalogues for the engine tests and a listener that records the worker's messages.
#pragma once

#include <algorithm>
#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/candidates.h"
#include "engine/match_engine.h"
#include "engine/search_inputs.h"
#include "engine/skill_point_tables.h"
#include "store/catalogue.h"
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

// Calls `visit` with every combination of the pieces each part may take in a search of
// `inputs` that reaches every wearable piece (最高防御): a part's fixed pieces, or every piece
// that passes the filters; a part with none is left free (ID 0). The brute forces' walk.
inline void ForEachWearableBuild(
    const GameCatalogue& catalogue, const SearchInputs& inputs,
    const std::function<void(const std::array<int, kPartCount>&)>& visit) {
  std::array<std::vector<int>, kPartCount> choices;
  for (int part = 0; part < kPartCount; ++part) {
    if (inputs.Player.FixedParts[part]) {
      for (const ListedPiece& fixed : inputs.Player.Fixed) {
        if (fixed.Part == part) choices[part].push_back(fixed.Id);
      }
    } else {
      for (const ArmourPiece& piece : catalogue.Pieces(part)) {
        if (PassesFilters(piece, part, inputs.Condition, inputs.Player)) {
          choices[part].push_back(piece.Id);
        }
      }
    }
    std::sort(choices[part].begin(), choices[part].end());
    choices[part].erase(std::unique(choices[part].begin(), choices[part].end()),
                        choices[part].end());
    if (choices[part].empty()) choices[part].push_back(0);
  }
  std::array<size_t, kPartCount> at{};
  while (true) {
    std::array<int, kPartCount> ids{};
    for (int part = 0; part < kPartCount; ++part) ids[part] = choices[part][at[part]];
    visit(ids);
    int part = 0;
    while (part < kPartCount && ++at[part] == choices[part].size()) at[part++] = 0;
    if (part == kPartCount) return;
  }
}

inline MatchCondition Condition(std::vector<std::string> names, int weaponSlots = 0) {
  MatchCondition c;
  c.SkillNames = std::move(names);
  c.WeaponSlotNum = weaponSlots;
  return c;
}

}  // namespace vexa::test
