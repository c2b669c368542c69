// The web planner's core: what the page's worker script calls (core_worker.js). Requests and
// answers are JSON in UTF-8; whatever the system would show in a message box goes to stderr,
// which the worker hands to the page with the answer.
//
//   vexa_cli(["charms", "list", "--json", ...])  runs a vexa-match command on the page's data
//   vexa_call({"op": ..., ...})                  the matching page: open, catalogue, find,
//                                                search/searchPoll/searchStop, extraSkills/
//                                                extraPoll/extraStop, sort, build, save,
//                                                shareForm, shareCode, sharedBuild
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/run.h"
#include "store/data_paths.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "store/report.h"
#include "transfer/share_code.h"
#include "transfer/shared_texts.h"
#include "views/skill_finder.h"
#include "web/core/extra_skills_job.h"
#include "web/core/web_search.h"

namespace vexa::web {
namespace {

// The page's one database object and the search session on it, made by "open".
struct Core {
  // The members are built in declaration order and destroyed in reverse. The database must stay
  // declared first: the search and the extra skills job are constructed on it, and the job's
  // destructor waits for a worker that still uses it.
  explicit Core(const std::string& dataDir) : db(DataPathsIn(dataDir)), search(db), extra(db) {}
  CMatchDatabase db;
  WebSearch search;
  ExtraSkillsJob extra;
};
// Null until the first "open" request; Dispatch and vexa_cli both test for that.
std::unique_ptr<Core> core;

// Shared by the full catalogue and the finder, so both answers describe a skill in the same form.
// Stored texts are converted because JSON needs UTF-8, and a skill whose system is not found gets
// an empty system name.
nlohmann::json SkillsOf(const std::vector<const Skill*>& skills, const GameCatalogue& catalogue) {
  nlohmann::json list = nlohmann::json::array();
  for (const Skill* skill : skills) {
    const SkillSystem* system = catalogue.FindSkillSystem(skill->System);
    list.push_back({{"name", ToUtf8(skill->Name)},
                    {"key", ToUtf8(skill->KeyWord)},
                    {"system", system ? ToUtf8(system->Name) : std::string()},
                    {"points", skill->Threshold}});
  }
  return list;
}

nlohmann::json Catalogue(const GameCatalogue& catalogue) {
  std::vector<const Skill*> skills;
  for (const Skill& skill : catalogue.Skills()) skills.push_back(&skill);
  nlohmann::json grades = nlohmann::json::array();
  for (const CharmGrade& grade : catalogue.CharmGrades()) grades.push_back(ToUtf8(grade.Name));
  nlohmann::json systems = nlohmann::json::array();
  for (const SkillSystem& system : catalogue.SkillSystems()) {
    systems.push_back({{"name", ToUtf8(system.Name)}, {"key", ToUtf8(system.KeyWord)}});
  }
  return {{"skills", SkillsOf(skills, catalogue)}, {"grades", grades}, {"systems", systems}};
}

// A build from a shared build's page (在配装器中打开), saved among the player's builds.
nlohmann::json SaveSharedBuild(const nlohmann::json& request) {
  SharedTexts texts;
  const std::vector<int> pieces = request.at("pieces").get<std::vector<int>>();
  // std::copy does not check the target's size, so the count must match exactly before the pieces
  // are copied.
  if (pieces.size() != texts.PieceIds.size()) return {{"error", U8(u8"分享的配装不完整")}};
  std::copy(pieces.begin(), pieces.end(), texts.PieceIds.begin());
  texts.WeaponSlots = request.at("weaponSlots").get<int>();
  // The name may be left out and then reads as empty, while a missing charm or decorations field
  // throws and is answered by vexa_call as a bad request. Text that cannot be converted to the
  // local encoding refuses the whole build before anything is saved.
  if (!TryUtf8ToLocal(request.at("charm").get<std::string>(), texts.Charm) ||
      !TryUtf8ToLocal(request.at("decorations").get<std::string>(), texts.Decorations) ||
      !TryUtf8ToLocal(request.value("name", std::string()), texts.Name)) {
    return {{"error", U8(u8"分享的配装不完整")}};
  }
  const Result<CodedBuild> build = BuildOfSharedTexts(core->db.Catalogue(), texts);
  if (!build.IsOk()) return {{"error", ToUtf8(build.Message())}};
  if (AddCodedBuild(core->db, *build) != 0) return {{"error", ""}};  // reported on stderr
  return {{"saved", true}};
}

nlohmann::json Dispatch(const nlohmann::json& request) {
  const std::string op = request.at("op").get<std::string>();
  if (op == "open") {
    // The old object is destroyed before the new one is built; assigning alone would construct the
    // second while the first still held its database and perhaps a running worker.
    core.reset();
    core = std::make_unique<Core>(request.at("dataDir").get<std::string>());
    const bool open =
        core->db.IsOpen(Connection::Catalogue) && core->db.IsOpen(Connection::UserData);
    return {{"open", open}};
  }
  // Every request below uses the core, so "open" has to come first.
  if (!core) return {{"error", "not open"}};
  const GameCatalogue& catalogue = core->db.Catalogue();
  if (op == "catalogue") return Catalogue(catalogue);
  if (op == "find") {
    std::string typed;
    // Typed text with no form in the local encoding cannot match a stored name, so the answer is
    // an empty list, not an error.
    if (!TryUtf8ToLocal(request.at("text").get<std::string>(), typed)) {
      return {{"skills", nlohmann::json::array()}};
    }
    return {{"skills", SkillsOf(FindSkillsTyped(core->db, typed), catalogue)}};
  }
  if (op == "search") {
    return core->search.Start(request.at("args").get<std::vector<std::string>>());
  }
  if (op == "searchPoll") return core->search.Poll();
  if (op == "searchStop") {
    core->search.Stop();
    return {{"stopping", true}};
  }
  if (op == "extraSkills") {
    // The trials run on a worker thread and this answers at once; progress and the result come
    // from "extraPoll". The poll that finds the worker finished also joins it, and until then
    // another start is refused.
    return core->extra.Start(request.at("args").get<std::vector<std::string>>());
  }
  if (op == "extraPoll") return core->extra.Poll();
  if (op == "extraStop") {
    // This only sets a flag that the worker checks, so the page has to go on polling until the job
    // reports its end.
    core->extra.Stop();
    return {{"stopping", true}};
  }
  if (op == "sort") return core->search.Sort(request.at("column").get<int>());
  // A missing index becomes -1, so it is not mistaken for the first result, whereas a missing plan
  // means plan 0.
  const int index = request.value("index", -1);
  const int plan = request.value("plan", 0);
  if (op == "build") return core->search.Build(index, plan);
  if (op == "save") {
    return core->search.Save(index, plan, request.value("name", std::string()),
                             request.value("remark", std::string()));
  }
  if (op == "shareForm") {
    return core->search.ShareForm(index, plan, request.value("author", std::string()),
                                  request.value("remark", std::string()));
  }
  if (op == "shareCode") return core->search.ShareCode(index, plan);
  if (op == "sharedBuild") return SaveSharedBuild(request);
  return {{"error", "unknown request " + op}};
}

}  // namespace
}  // namespace vexa::web

extern "C" {

EMSCRIPTEN_KEEPALIVE int vexa_cli(const char* argsJson) {
  // With exceptions turned off, malformed text gives a discarded value, which is not an array and
  // is refused by the next test.
  const nlohmann::json args = nlohmann::json::parse(argsJson, nullptr, false);
  if (!args.is_array()) return vexa::cli::kRefused;
  std::vector<std::string> texts{"vexa-match"};
  for (const nlohmann::json& arg : args) {
    if (!arg.is_string()) return vexa::cli::kRefused;
    texts.push_back(arg.get<std::string>());
  }
  std::vector<char*> argv;
  // The pointers are taken only once `texts` is complete, because a later push_back could
  // reallocate the vector and leave them dangling.
  for (std::string& text : texts) argv.push_back(text.data());
  // The closing null follows the convention of main's argv and is not counted: ["charms","list"]
  // gives a count of 3 and four pointers.
  argv.push_back(nullptr);
  // The commands work on the page's open files: no second reading of the catalogue.
  const int rc = vexa::cli::RunVexaMatch(static_cast<int>(texts.size()), argv.data(),
                                         vexa::web::core ? &vexa::web::core->db : nullptr);
  // Buffered output is pushed out before returning, so that it belongs to this call and not to a
  // later one.
  std::fflush(stdout);
  std::fflush(stderr);
  return rc;
}

EMSCRIPTEN_KEEPALIVE const char* vexa_call(const char* requestJson) {
  // Static, so the returned pointer outlives the call. The next call overwrites the text, so the
  // caller must copy it before then and must not free it.
  static std::string answer;
  vexa::cli::InstallStderrReporter();
  const nlohmann::json request = nlohmann::json::parse(requestJson, nullptr, false);
  nlohmann::json out;
  // A missing field or a wrong type makes the JSON accessors in Dispatch throw; the page then gets
  // an error answer and the call still returns normally.
  try {
    out = request.is_object() ? vexa::web::Dispatch(request)
                              : nlohmann::json{{"error", "not a request"}};
  } catch (const nlohmann::json::exception& e) {
    out = {{"error", std::string("bad request: ") + e.what()}};
  }
  std::fflush(stderr);
  // This runs outside the try block, and dump would by default throw on invalid UTF-8. The replace
  // handler puts U+FFFD in its place, so such a text still gives an answer.
  answer = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return answer.c_str();
}

}  // extern "C"
