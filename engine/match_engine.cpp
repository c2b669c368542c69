#include "engine/match_engine.h"

#include "engine/skill_point_tables.h"
#include "store/match_database.h"

namespace vexa {

CMatchEngine::CMatchEngine(CMatchDatabase& db)
    : db_(db), tables_(std::make_unique<SkillPointTables>()) {
  LoadSkillPointTables(db_.Catalogue(), *tables_);
}

CMatchEngine::~CMatchEngine() {
  Stop();
  WaitForWorker();
}

int CMatchEngine::Start(const MatchCondition& condition, MatchListener* page, EmptyResult empty) {
  WaitForWorker();
  inputs_ = PrepareSearch(db_, *tables_, condition);
  stop_.store(false);
  examinedCount_ = 0;
  stats_ = SearchStats{};
  thread_ = std::thread(&CMatchEngine::SearchWorker, this, page, empty);
  return 0;
}

void CMatchEngine::Stop() { stop_.store(true); }

void CMatchEngine::WaitForWorker() {
  if (thread_.joinable()) thread_.join();
}

void CMatchEngine::SearchWorker(MatchListener* page, EmptyResult empty) {
  SearchOutcome outcome = RunSearch(*tables_, inputs_, stop_, [page](int examined) {
    if (page) page->OnMatchProgress(examined);
  });
  examinedCount_ = outcome.Examined;
  stats_ = outcome.Stats;
  if (!outcome.Completed) return;  // stopped: nothing is posted

  std::optional<NoBuildExplanation> explanation;
  if (outcome.Results.empty() && empty == EmptyResult::Explain) {
    explanation = ExplainNoBuilds(db_.Catalogue(), *tables_, inputs_, stop_);
    if (stop_.load()) return;
  }
  if (page) page->OnMatchFinished(std::move(outcome.Results), std::move(explanation));
}

BuildEvaluator CMatchEngine::MakeEvaluator(const StoneSpec& stone, int weaponSlotNum,
                                           const std::vector<std::string>& skillNames) {
  return BuildEvaluator(*tables_, ResolveSkills(db_.Catalogue(), skillNames),
                        inputs_.Lists.RelevantDecos, stone, weaponSlotNum);
}

bool CMatchEngine::EvaluateBuild(const MatchResult& result, const StoneSpec& stone,
                                 int weaponSlotNum, const std::vector<std::string>& skillNames) {
  return MakeEvaluator(stone, weaponSlotNum, skillNames).Evaluate(EquipIdsOf(result));
}

std::vector<DecoPlanEntries> CMatchEngine::PlanDecorations(
    const MatchResult& result, const StoneSpec& stone, int weaponSlotNum,
    const std::vector<std::string>& skillNames) {
  return MakeEvaluator(stone, weaponSlotNum, skillNames).PlanDecorations(EquipIdsOf(result));
}

}  // namespace vexa
