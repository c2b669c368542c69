#include "web/core/extra_skills_job.h"

#include <optional>

#include "store/encoding.h"
#include "store/match_database.h"
#include "views/results.h"
#include "web/core/request_args.h"
#include "web/core/wake_poll.h"

namespace vexa::web {

ExtraSkillsJob::ExtraSkillsJob(CMatchDatabase& db) : db_(db) {}

ExtraSkillsJob::~ExtraSkillsJob() {
  stop_.store(true);
  Join();
}

void ExtraSkillsJob::Join() {
  if (worker_.joinable()) worker_.join();
}

nlohmann::json ExtraSkillsJob::Start(const std::vector<std::string>& args) {
  if (worker_.joinable()) return {{"error", U8(u8"搜索中")}};
  cli::RequestOptions options;
  if (std::string refusal = ParseRequest(args, options, nullptr); !refusal.empty()) {
    return {{"error", refusal}};
  }
  const std::optional<MatchCondition> condition =
      cli::MakeCondition(db_.Catalogue(), options, "extra-skills");
  if (!condition) return {{"error", ""}};  // said on stderr, which the page shows
  // The engine holds the skill point tables; the player's lists are read here, on the thread
  // that owns the database, and the trials run on the worker.
  if (!engine_) engine_ = std::make_unique<CMatchEngine>(db_);
  const SearchInputs prepared = PrepareSearch(db_, engine_->Tables(), *condition);
  incomplete_ = prepared.Incomplete;
  stop_.store(false);
  finished_.store(false);
  done_.store(0);
  total_.store(0);
  worker_ = std::thread([this, condition = *condition, player = prepared.Player] {
    outcome_ = FindExtraSkills(db_.Catalogue(), engine_->Tables(), condition, player, stop_,
                               [this](int done, int total, const ExtraSkill*) {
                                 done_.store(done);
                                 total_.store(total);
                               });
    finished_.store(true);
    WakePoll();
  });
  return {{"running", true}};
}

nlohmann::json ExtraSkillsJob::Poll() {
  // After a stop the worker ends at its next check. It is waited for only once it has ended: a
  // thread it is starting meanwhile is made by this thread's event loop, which must not be
  // blocked in the wait.
  if (!finished_.load()) {
    return {{"running", true}, {"done", done_.load()}, {"total", total_.load()}};
  }
  Join();
  if (!outcome_.Completed) return {{"stopped", true}, {"caption", U8(u8"搜索已停止")}};
  nlohmann::json extra = nlohmann::json::array();
  for (const ExtraSkill& skill : outcome_.Skills) {
    extra.push_back(
        {{"skill", ToUtf8(skill.Name)}, {"system", skill.System}, {"points", skill.Threshold}});
  }
  std::string caption = ToUtf8(
      ExtraSkillsCaption(static_cast<int>(outcome_.Skills.size()), true, outcome_.RequestFits));
  if (incomplete_) caption += ToUtf8(IncompleteSearchNotice());
  return {{"extra", extra}, {"requestFits", outcome_.RequestFits}, {"caption", caption}};
}

void ExtraSkillsJob::Stop() { stop_.store(true); }

}  // namespace vexa::web
