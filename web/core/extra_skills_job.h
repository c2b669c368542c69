// 追加技能 on the web page: the skills that could still be added to a request, found on a
// thread of their own while the page polls, as WebSearch runs a search.
#pragma once

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/extra_skills.h"
#include "engine/match_engine.h"

namespace vexa {
class CMatchDatabase;
}

namespace vexa::web {

class ExtraSkillsJob {
 public:
  explicit ExtraSkillsJob(CMatchDatabase& db);
  // Stops a running job and waits for it.
  ~ExtraSkillsJob();
  ExtraSkillsJob(const ExtraSkillsJob&) = delete;
  ExtraSkillsJob& operator=(const ExtraSkillsJob&) = delete;

  // Starts for the request `args` (vexa-match's request options): {running: true} or {error}.
  nlohmann::json Start(const std::vector<std::string>& args);
  // {running: true, done, total} while it runs; then {extra: [{skill, system, points}],
  // requestFits, caption} or {stopped: true, caption}.
  nlohmann::json Poll();
  // Asks the job to stop; a later Poll ends it.
  void Stop();

 private:
  void Join();

  CMatchDatabase& db_;
  std::unique_ptr<CMatchEngine> engine_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::atomic<int> done_{0};
  std::atomic<int> total_{0};
  bool incomplete_ = false;  // a store read failed while the request was prepared
  ExtraSkillsOutcome outcome_;
};

}  // namespace vexa::web
