#include <atomic>
#include <cstdio>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/terminal_text.h"
#include "engine/extra_skills.h"
#include "engine/match_engine.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "views/results.h"

namespace vexa::cli {
namespace {

void PrintText(const ExtraSkillsOutcome& outcome) {
  if (!outcome.Skills.empty()) {
    std::printf("%s%s\n", PadRight(U8(u8"技能"), 24).c_str(), U8(u8"点数").c_str());
  }
  for (const ExtraSkill& skill : outcome.Skills) {
    std::printf("%s%d\n", PadRight(ToUtf8(skill.Name), 24).c_str(), skill.Threshold);
  }
  std::printf("%s\n", ToUtf8(ExtraSkillsCaption(static_cast<int>(outcome.Skills.size()), true,
                                                outcome.RequestFits))
                          .c_str());
}

void PrintJsonList(const ExtraSkillsOutcome& outcome) {
  // In the order a reader expects: the skill, its system, its points.
  nlohmann::ordered_json extra = nlohmann::ordered_json::array();
  for (const ExtraSkill& skill : outcome.Skills) {
    nlohmann::ordered_json item;
    item["skill"] = ToUtf8(skill.Name);
    item["system"] = skill.System;
    item["points"] = skill.Threshold;
    extra.push_back(std::move(item));
  }
  nlohmann::ordered_json out;
  out["extra"] = std::move(extra);
  // false: the list is empty because the request itself finds no build.
  out["requestFits"] = outcome.RequestFits;
  std::printf("%s\n", out.dump().c_str());
}

}  // namespace

int RunExtraSkills(CMatchDatabase& db, const ExtraSkillsOptions& options) {
  const std::optional<MatchCondition> condition =
      MakeCondition(db.Catalogue(), options, "extra-skills");
  if (!condition) return kRefused;

  // The engine holds the skill point tables; the player's lists are read here, on the thread
  // that owns the database, and the trials run on a worker.
  CMatchEngine engine(db);
  const SearchInputs prepared = PrepareSearch(db, engine.Tables(), *condition);
  const bool showProgress = StderrIsTerminal() && !options.json;
  std::atomic<bool> stop{false};
  ExtraSkillsOutcome outcome;
  RunStoppable(stop, [&] {
    outcome =
        FindExtraSkills(db.Catalogue(), engine.Tables(), *condition, prepared.Player, stop,
                        [showProgress](int done, int total, const ExtraSkill*) {
                          if (!showProgress) return;
                          std::fprintf(stderr, "\r%s %d/%d", U8(u8"已检查").c_str(), done, total);
                          std::fflush(stderr);
                        });
  });
  if (showProgress) std::fprintf(stderr, "\r\033[K");
  if (!outcome.Completed) {
    std::fprintf(stderr, "%s\n", U8(u8"搜索已停止").c_str());
    return 130;
  }
  if (options.json) {
    PrintJsonList(outcome);
  } else {
    PrintText(outcome);
  }
  if (prepared.Incomplete) {
    std::fprintf(stderr, "%s\n", ToUtf8(IncompleteSearchNotice()).c_str());
    return kStoreFailed;
  }
  return kDone;
}

}  // namespace vexa::cli
