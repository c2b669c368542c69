/*
 * Keeps search requests under names in the store, lists them, deletes them, and turns a saved one
 * back into a request for the search command. Names arrive in UTF-8 but are stored and compared in
 * GBK, so each path converts the name first and uses the typed form for messages. Saving builds
 * the request from the same options as a search and stores it as text; listing and SavedRequest
 * parse that text again with the catalogue. The constructor binds the options to members, so Run
 * must follow parsing.
 */
#include "cli/preset_commands.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "store/user_rows.h"
#include "views/skill_check.h"

namespace vexa::cli {
namespace {

// A name is what the desktop's dialog takes: 1 to 50 characters.
constexpr size_t kMostNameCharacters = 50;

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), which gives one per
// character. "火A" is E7 81 AB 41: 81 and AB are skipped, so the result is 2.
size_t Characters(const std::string& utf8) {
  size_t count = 0;
  for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
  return count;
}

}  // namespace

std::optional<SearchRequest> SavedRequest(CMatchDatabase& db, const std::string& name,
                                          const std::string& command) {
  std::vector<SavedSearchRow> saved;
  if (db.ReadSavedSearches(saved) != 0) return std::nullopt;  // reported
  std::string gbk;
  // A name GBK cannot hold becomes empty. Run never saves an empty name, so the loop finds no
  // match and the "no saved search" message follows.
  if (!TryUtf8ToLocal(name, gbk)) gbk.clear();
  for (const SavedSearchRow& row : saved) {
    if (row.Name != gbk) continue;
    Result<SearchRequest> read = ReadRequestText(db.Catalogue(), row.Request);
    if (!read.IsOk()) {
      std::fprintf(stderr, "%s: %s\n", command.c_str(), ToUtf8(read.Message()).c_str());
      return std::nullopt;
    }
    // A saved text goes to the search without passing through MakeCondition, so the check on the
    // skills made there is repeated here.
    if (const Status checked = CheckRequestedSkills(db.Catalogue(), read->Condition.SkillNames);
        !checked.IsOk()) {
      std::fprintf(stderr, "%s: %s\n", command.c_str(), ToUtf8(checked.Message()).c_str());
      return std::nullopt;
    }
    return std::move(*read);
  }
  std::fprintf(stderr, "%s: no saved search \"%s\" (see `vexa-match presets list`)\n",
               command.c_str(), name.c_str());
  return std::nullopt;
}

PresetCommands::PresetCommands(CLI::App& app, std::string& dataDir) {
  presets_ = app.add_subcommand("presets", "Searches kept to run again");
  presets_->require_subcommand(1);
  list_ = presets_->add_subcommand("list", "List the saved searches");
  recent_ = presets_->add_subcommand("recent",
                                     "List the last searches of the desktop program, newest first");
  save_ = presets_->add_subcommand(
      "save",
      "Save a search under a name (a name saved before is replaced); run it with "
      "search --preset NAME");
  save_->add_option("NAME", name_, "The name, 1 to 50 characters")->required();
  AddRequestOptions(save_, request_);
  // The check lets only known names through, so MakeRequest gets either "order" or the name of a
  // key.
  save_->add_option("--rank", rank_, "How the search lists its builds (as search --rank)")
      ->check(CLI::IsMember(RankNames()));
  remove_ = presets_->add_subcommand("remove", "Delete a saved search");
  remove_->add_option("NAME", name_, "The saved search's name")->required();
  for (CLI::App* leaf : {list_, recent_}) leaf->add_flag("--json", json_, "Print JSON");
  for (CLI::App* leaf : {list_, recent_, save_, remove_}) AddDataDir(leaf, dataDir);
}

int PresetCommands::RunList(CMatchDatabase& db, bool recent) const {
  struct Listed {
    std::string Name;  // GBK, empty for a recent search
    std::string Request;
  };
  std::vector<Listed> listed;
  int failed = 0;
  if (recent) {
    std::vector<std::string> requests;
    failed = db.ReadRecentSearches(requests);
    for (std::string& request : requests) listed.push_back({{}, std::move(request)});
  } else {
    std::vector<SavedSearchRow> saved;
    failed = db.ReadSavedSearches(saved);
    for (SavedSearchRow& row : saved) listed.push_back({row.Name, std::move(row.Request)});
  }
  nlohmann::json out = nlohmann::json::array();
  for (const Listed& item : listed) {
    const Result<SearchRequest> read = ReadRequestText(db.Catalogue(), item.Request);
    // A text that cannot be read keeps its place in the list, with the reason standing where the
    // summary would be.
    const std::string summary = ToUtf8(read.IsOk() ? RequestSummary(*read) : read.Message());
    if (json_) {
      nlohmann::json entry = {{"summary", summary},
                              {"request", nlohmann::json::parse(item.Request, nullptr, false)}};
      if (!recent) entry["name"] = ToUtf8(item.Name);
      out.push_back(entry);
    } else if (recent) {
      std::printf("%s\n", summary.c_str());
    } else {
      std::printf("%s\t%s\n", ToUtf8(item.Name).c_str(), summary.c_str());
    }
  }
  if (json_) std::printf("%s\n", out.dump().c_str());
  // What was read is printed even when the read failed; only the exit code tells of the failure.
  return failed == 0 ? kDone : kStoreFailed;
}

int PresetCommands::Run(CMatchDatabase& db) const {
  // The two listing leaves have no NAME, so they must be handled before the name is checked.
  if (*list_ || *recent_) return RunList(db, recent_->parsed());
  std::string name;
  if (!TryUtf8ToLocal(name_, name) || name.empty()) {
    return Refuse("a saved search needs a name that the planner can keep");
  }
  if (*remove_) {
    std::vector<SavedSearchRow> saved;
    if (db.ReadSavedSearches(saved) != 0) return kStoreFailed;
    // The name is looked up first so that removing an unknown one is refused instead of being
    // reported as deleted.
    const bool known = std::any_of(saved.begin(), saved.end(),
                                   [&name](const SavedSearchRow& row) { return row.Name == name; });
    if (!known) return Refuse("no saved search \"" + name_ + "\"");
    if (db.DeleteSavedSearch(name) != 0) return kStoreFailed;
    std::printf("%s %s\n", U8(u8"已删除搜索条件").c_str(), name_.c_str());
    return kDone;
  }
  // The limit counts characters, not bytes: 50 Chinese characters of three bytes each make 150
  // bytes and still pass. It comes after the remove branch, so a longer name already stored can be
  // removed.
  if (Characters(name_) > kMostNameCharacters) {
    return Refuse("a saved search's name has at most 50 characters");
  }
  // The last argument leads the error messages. MakeCondition turns filters and --charm all down
  // only for "extra-skills", so both can be saved.
  const std::optional<SearchRequest> request =
      MakeRequest(db.Catalogue(), request_, rank_, "presets save");
  if (!request) return kRefused;
  if (db.SaveSearch(name, RequestText(*request)) != 0) return kStoreFailed;
  std::printf("%s %s：%s\n", U8(u8"已保存搜索条件").c_str(), name_.c_str(),
              ToUtf8(RequestSummary(*request)).c_str());
  return kDone;
}

}  // namespace vexa::cli
