/*
 * Turns the page's requests into calls on a SearchSession and the session's state back into JSON.
 * Start hands the session a listener, where the finished search leaves its results; Poll later
 * moves them into the session on the calling thread. Poll and Sort answer through Rows, while
 * Build, Save, ShareForm and ShareCode first make a build from a result index and a plan index.
 * The JSON is UTF-8 and the views' texts are in the local encoding, so strings are converted here
 * in both directions.
 */
#include "web/core/web_search.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "cli/request_options.h"
#include "engine/match_engine.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "transfer/share_code.h"
#include "transfer/share_form.h"
#include "views/build_details.h"
#include "views/explanation_text.h"
#include "views/results.h"
#include "views/saved_builds.h"
#include "web/core/request_args.h"
#include "web/core/wake_poll.h"

namespace vexa::web {
namespace {

// Keeps what the engine's worker reports until this thread takes it.
class WaitingListener : public MatchListener {
 public:
  // A lone counter needs no lock: Poll may read a slightly old number, but never a torn one.
  void OnMatchProgress(int examinedCount) override { examined_.store(examinedCount); }
  void OnMatchFinished(std::vector<MatchResult> results,
                       std::optional<NoBuildExplanation> explanation) override {
    std::lock_guard<std::mutex> lock(mutex_);
    results_ = std::move(results);
    explanation_ = std::move(explanation);
    // Set only after both values are stored, so a Poll that sees true finds them complete. The
    // wake-up comes after it, or the poll it causes could still answer that the search is running.
    finished_.store(true);
    WakePoll();
  }
  bool Finished() const { return finished_.load(); }
  int Examined() const { return examined_.load(); }
  // Moves the results out, so they can be taken once for each search; the lock pairs with the one
  // in OnMatchFinished.
  std::vector<MatchResult> TakeResults() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(results_);
  }
  std::optional<NoBuildExplanation> TakeExplanation() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(explanation_);
  }

 private:
  std::atomic<int> examined_{0};
  std::atomic<bool> finished_{false};
  std::mutex mutex_;
  std::vector<MatchResult> results_;
  std::optional<NoBuildExplanation> explanation_;
};

nlohmann::json Error(const std::string& utf8) { return {{"error", utf8}}; }

}  // namespace

WebSearch::WebSearch(CMatchDatabase& db) : db_(db), session_(db) {}

nlohmann::json WebSearch::Start(const std::vector<std::string>& args) {
  // Tested before anything is cleared, so a second Start leaves the running search and its flags
  // as they were.
  if (session_.Searching()) return Error(U8(u8"搜索中"));
  // The old state goes before the arguments are read: a refused request also drops the earlier
  // rows and explanation.
  session_.Clear();
  stopped_ = false;
  stopAsked_ = false;
  explanation_.clear();
  cli::RequestOptions options;
  std::string rank = "order";
  if (std::string refusal = ParseRequest(args, options, &rank); !refusal.empty()) {
    return Error(refusal);
  }
  const std::optional<MatchCondition> condition =
      cli::MakeCondition(db_.Catalogue(), options, "search");
  if (!condition) return Error("");  // said on stderr, which the page shows
  // ParseRequest lets through only "order" and "defence", and "order" stands when --rank is
  // absent, so the other branch covers exactly one value.
  const SearchRanking ranking =
      rank == "defence" ? SearchRanking::Defence : SearchRanking::SearchOrder;
  // The session gets a plain pointer, so the listener must outlive the search. It moves into
  // listener_ only after a good start; the move keeps the object's address, and a failed start
  // destroys it on return.
  auto listener = std::make_unique<WaitingListener>();
  const Status started = session_.Start(*condition, ranking, listener.get());
  if (!started.IsOk()) return Error(ToUtf8(started.Message()));
  listener_ = std::move(listener);
  return {{"running", true}};
}

nlohmann::json WebSearch::Poll() {
  auto* listener = static_cast<WaitingListener*>(listener_.get());
  // With no search under way a poll is harmless: it repeats the rows the session holds.
  if (!listener) return Rows();
  if (listener->Finished()) {
    // Also when a stop came too late: the builds were found.
    const std::optional<NoBuildExplanation> explanation = listener->TakeExplanation();
    // The explanation and the results must both be out of the listener before the reset below
    // destroys it.
    session_.Finish(listener->TakeResults());
    listener_.reset();
    if (explanation) {
      explanation_ =
          ToUtf8(ExplanationText(*explanation, ToLocal(U8(u8"点“最高防御”可以列出它们。"))));
    }
    return Rows();
  }
  // Told to stop, the worker ends at its next check. It is waited for only once it has ended:
  // a thread it is starting meanwhile is made by this thread's event loop, which must not be
  // blocked in the wait.
  if (!stopAsked_ || session_.Engine().Working()) {
    return {{"running", true}, {"examined", listener->Examined()}};
  }
  session_.Stop();
  // Set only on this path, so a search that finished before the stop took effect is not marked as
  // stopped.
  stopped_ = true;
  listener_.reset();
  return Rows();
}

void WebSearch::Stop() {
  // Without a listener there is nothing to stop, and a repeated request adds nothing. The listener
  // stays in place here, because the worker may still report to it until Poll sees the work ended.
  if (!listener_ || stopAsked_) return;
  session_.Engine().Stop();
  stopAsked_ = true;
}

nlohmann::json WebSearch::Rows() {
  const GameCatalogue& catalogue = db_.Catalogue();
  const std::vector<MatchResult>& results = session_.Results();
  // Only the rows sent are capped; the session keeps the full list. Rows go out in the session's
  // order, so a row's place in the array is the index that Build, Save and the share calls expect.
  const int shownRows = static_cast<int>(std::min<size_t>(results.size(), kMaxResultRows));
  nlohmann::json rows = nlohmann::json::array();
  for (int i = 0; i < shownRows; ++i) {
    const ResultRow row = MakeResultRow(catalogue, results[i]);
    nlohmann::json names = nlohmann::json::array();
    for (const std::string& name : row.Names) names.push_back(ToUtf8(name));
    rows.push_back({{"weaponSlots", results[i].WeaponSlots},
                    {"pieces", names},
                    {"defence", row.OriginDef},
                    {"resistances", row.Resistances}});
    // With 全部护石 each build wears its own.
    if (results[i].Charm) rows.back()["charm"] = ToUtf8(CharmText(catalogue, *results[i].Charm));
  }
  nlohmann::json headers = nlohmann::json::array();
  for (const std::string& header : ResultColumnHeaders()) headers.push_back(ToUtf8(header));
  // A condition without skill names counts as no search made yet, and the caption then stays
  // empty.
  const bool searchedYet = !session_.Condition().SkillNames.empty();
  std::string caption;
  if (stopped_ && session_.Results().empty()) {
    caption = U8(u8"搜索结果：搜索已停止");
  } else if (searchedYet) {
    caption = ToUtf8(session_.Caption(shownRows));
    // The page has no piece menu on a right click: that part of the desktop's hint goes.
    for (const std::string& hint :
         {U8(u8"，右击表格中的装备可查看详情"), U8(u8"  （右击表格中的装备可查看详情）")}) {
      if (const size_t at = caption.find(hint); at != std::string::npos)
        caption.erase(at, hint.size());
    }
  }
  nlohmann::json out = {{"rows", rows},
                        {"headers", headers},
                        {"caption", caption},
                        {"examined", session_.Engine().ExaminedCount()},
                        {"charm", ToUtf8(CharmText(catalogue, session_.Charm()))},
                        {"stopped", stopped_},
                        {"sortColumn", session_.SortColumn()},
                        {"sortDescending", session_.SortDescending()}};
  // The key is left out when there is nothing to explain, so the page can test for its presence.
  if (!explanation_.empty()) out["explanation"] = explanation_;
  return out;
}

nlohmann::json WebSearch::Sort(int column) {
  if (session_.Searching()) return Error(U8(u8"搜索中"));
  session_.Sort(column);
  return Rows();
}

// BuildWith passes its index on unchecked, so Build and BuildAt come through here first.
bool WebSearch::HasResult(int index) const {
  return index >= 0 && static_cast<size_t>(index) < session_.Results().size();
}

std::optional<vexa::Build> WebSearch::BuildWith(int index,
                                                const std::vector<DecoPlanEntries>& plans,
                                                int plan) const {
  // A result that needs no decorations has no plans, yet plan 0 must still work for it: the limit
  // is then max(0, 1) = 1, and an empty plan is worn below. With three plans, 0 to 2 are accepted
  // and 3 is refused.
  if (plan < 0 || static_cast<size_t>(plan) >= std::max<size_t>(plans.size(), 1)) {
    return std::nullopt;
  }
  return session_.BuildOf(static_cast<size_t>(index),
                          plans.empty() ? DecoPlanEntries{} : plans[static_cast<size_t>(plan)]);
}

std::optional<vexa::Build> WebSearch::BuildAt(int index, int plan) {
  if (!HasResult(index)) return std::nullopt;
  return BuildWith(index, session_.PlansOf(static_cast<size_t>(index)), plan);
}

nlohmann::json WebSearch::Build(int index, int plan) {
  if (!HasResult(index)) return Error(U8(u8"没有这个配装"));
  const GameCatalogue& catalogue = db_.Catalogue();
  const MatchResult& result = session_.Results()[static_cast<size_t>(index)];
  // Made once and used for both the list and the chosen build, so the plan index refers to the
  // same order in each.
  const std::vector<DecoPlanEntries> plans = session_.PlansOf(static_cast<size_t>(index));
  nlohmann::json planRows = nlohmann::json::array();
  // Lists every plan, not just the chosen one. The free slots are worked out from the slots of the
  // whole outfit, so the charm and the weapon's slots are passed in as well.
  for (const PlanRow& row :
       MakePlanRows(catalogue, plans,
                    TotalSlots(catalogue, result, session_.CharmAt(static_cast<size_t>(index)),
                               result.WeaponSlots))) {
    planRows.push_back({{"text", ToUtf8(row.Text)}, {"freeSlots", row.FreeSlots}});
  }
  const std::optional<vexa::Build> build = BuildWith(index, plans, plan);
  if (!build) return Error(U8(u8"没有这个装饰品方案"));
  const BuildDetails details = ComposeBuildDetails(catalogue, *build);
  nlohmann::json totals = nlohmann::json::array();
  for (const SkillTotalRow& row : details.SkillRows) {
    totals.push_back(
        {ToUtf8(row.Name1), ToUtf8(row.Value1), ToUtf8(row.Name2), ToUtf8(row.Value2)});
  }
  return {{"plans", planRows},
          {"totals", totals},
          {"description", ToUtf8(details.Description)},
          {"copyText", ToUtf8(ComposeCopyText(catalogue, *build,
                                              session_.CharmNameAt(static_cast<size_t>(index))))}};
}

nlohmann::json WebSearch::Save(int index, int plan, const std::string& name,
                               const std::string& remark) {
  const std::optional<vexa::Build> build = BuildAt(index, plan);
  if (!build) return Error(U8(u8"没有这个配装"));
  std::string localName, localRemark;
  // Both texts are converted before anything is stored, so a character that the local encoding
  // lacks leaves no half-made entry.
  if (!TryUtf8ToLocal(name, localName) || !TryUtf8ToLocal(remark, localRemark)) {
    return Error(U8(u8"名称和备注只能用 GBK 能写的字"));
  }
  // Any code but 0 is a failure, answered by an error with an empty text.
  if (AddSavedBuild(db_, localName, localRemark, *build) != 0) return Error("");
  return {{"saved", true}};
}

nlohmann::json WebSearch::ShareForm(int index, int plan, const std::string& author,
                                    const std::string& remark) {
  const std::optional<vexa::Build> build = BuildAt(index, plan);
  if (!build) return Error(U8(u8"没有这个配装"));
  ShareRequest request;
  request.Value = *build;
  // The conversion writes straight into the request, which is dropped if either text is refused.
  if (!TryUtf8ToLocal(author, request.Author) || !TryUtf8ToLocal(remark, request.Remark)) {
    return Error(U8(u8"作者和备注只能用 GBK 能写的字"));
  }
  return {{"form", BuildShareForm(db_.Catalogue(), request)}};
}

nlohmann::json WebSearch::ShareCode(int index, int plan) {
  const std::optional<vexa::Build> build = BuildAt(index, plan);
  if (!build) return Error(U8(u8"没有这个配装"));
  CodedBuild coded;
  coded.Value = *build;
  // Encoding can fail even for a build that exists; the reason arrives in the local encoding and
  // is converted for the page.
  const Result<std::string> code = EncodeShareCode(coded);
  if (!code.IsOk()) return Error(ToUtf8(code.Message()));
  return {{"code", *code}};
}

}  // namespace vexa::web
