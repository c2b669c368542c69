/*
 * Registers the `favourites` family and carries out the leaf that was named. Run handles
 * import-code first, as it needs no saved build; for the others it reads all saved builds once,
 * then lists them or looks up the IDs given. Stored text is converted to UTF-8 on its way out, for
 * JSON and terminal alike. A lookup that finds nothing is refused with exit code 2, while a failed
 * read or write of the store gives 1.
 */
#include "cli/favourite_commands.h"

#include <cstdio>

#include "cli/cli_support.h"
#include "cli/terminal_text.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "transfer/share_code.h"
#include "views/build_comparison.h"
#include "views/build_details.h"
#include "views/saved_builds.h"

namespace vexa::cli {
namespace {

// Returns a pointer into `builds`, valid only while that vector is neither changed nor destroyed;
// null when no build has the ID.
const SavedBuild* FindBuild(const std::vector<SavedBuild>& builds, int id) {
  for (const SavedBuild& build : builds) {
    if (build.Row.Id == id) return &build;
  }
  return nullptr;
}

// The description's "\r\n" as the terminal's line breaks.
std::string TerminalLines(const std::string& gbk) {
  std::string text = ToUtf8(gbk);
  // Erases only the "\r" of each pair: in "a\r\nb" the match is at 1, and the search goes on from
  // the "\n" now standing there. A lone "\r" stays.
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
  return text;
}

}  // namespace

FavouriteCommands::FavouriteCommands(CLI::App& app, std::string& dataDir) {
  favourites_ = app.add_subcommand("favourites", "The builds you saved");
  // Exactly one leaf must be named, which lets Run treat whatever is left after its tests as
  // `show`.
  favourites_->require_subcommand(1);
  list_ = favourites_->add_subcommand("list", "List the saved builds");
  show_ = favourites_->add_subcommand("show", "Show a saved build's skill totals and description");
  // show, remove and code all write into id_, which works because only one of them can be parsed.
  show_->add_option("ID", id_, "The saved build's ID")->required();
  remove_ = favourites_->add_subcommand("remove", "Delete a saved build");
  remove_->add_option("ID", id_, "The saved build's ID")->required();
  code_ = favourites_->add_subcommand(
      "code", "Print a saved build's share code: one short line another player can import");
  code_->add_option("ID", id_, "The saved build's ID")->required();
  importCode_ = favourites_->add_subcommand(
      "import-code", "Show the build of a share code and save it (a damaged code saves nothing)");
  importCode_->add_option("CODE", shareCode_, "The share code")->required();
  compare_ = favourites_->add_subcommand(
      "compare", "Two saved builds side by side, each value beside the other, differences marked");
  // Exactly two values, so one ID or three are a parse error and compared_ holds both when
  // RunCompare indexes it.
  compare_->add_option("ID", compared_, "The two saved builds' IDs")->required()->expected(2);
  for (CLI::App* leaf : {list_, show_, compare_}) leaf->add_flag("--json", json_, "Print JSON");
  // The option sits on the leaves, so it is written after the leaf's name: `favourites list
  // --data-dir DIR`.
  for (CLI::App* leaf : {list_, show_, remove_, code_, importCode_, compare_}) {
    AddDataDir(leaf, dataDir);
  }
}

// Decodes first, so a bad code is refused before anything is printed or stored. The build is shown
// before it is saved, and so has been seen even when saving fails.
int FavouriteCommands::RunImportCode(CMatchDatabase& db) const {
  const Result<CodedBuild> coded = DecodeShareCode(db.Catalogue(), FindShareCode(shareCode_));
  if (!coded.IsOk()) return Refuse(ToUtf8(coded.Message()));
  const SavedBuild build = MakeSavedBuild(db.Catalogue(), SavedRowOf(*coded));
  const Build& saved = build.Value;
  const BuildDetails details =
      ComposeBuildDetails(db.Catalogue(), saved, DetailsWording::FavouritesPage);
  std::printf("%s\n%s\n\n%s\n", ToUtf8(build.Row.Name).c_str(),
              TerminalLines(ComposeNeedsText(db.Catalogue(), saved, {})).c_str(),
              TerminalLines(details.Description).c_str());
  if (AddCodedBuild(db, *coded) != 0) return kStoreFailed;
  std::vector<SavedBuildRow> rows;
  // AddCodedBuild reports only success or failure, so the new ID is read back from the store,
  // relying on the newest row coming last. The build is already saved here: exit code 1 from this
  // line means only that its ID could not be read.
  if (db.ReadFavorMatches(rows) != 0 || rows.empty()) return kStoreFailed;
  std::printf("%s %d\n", U8(u8"已保存为收藏配装").c_str(), rows.back().Id);
  return kDone;
}

int FavouriteCommands::RunCompare(const CMatchDatabase& db,
                                  const std::vector<SavedBuild>& builds) const {
  // The pointers refer into the caller's `builds`. Both IDs are resolved before any output; the
  // same ID twice is accepted and compares a build with itself.
  std::array<const SavedBuild*, 2> pair{};
  for (size_t i = 0; i < pair.size(); ++i) {
    pair[i] = FindBuild(builds, compared_.at(i));
    if (!pair[i]) return Refuse("no saved build has the ID " + std::to_string(compared_[i]));
  }
  const std::vector<ComparisonRow> rows =
      CompareBuilds(db.Catalogue(), pair[0]->Value, pair[1]->Value);
  if (json_) {
    nlohmann::json list = nlohmann::json::array();
    for (const ComparisonRow& row : rows) {
      list.push_back({{"item", ToUtf8(row.Item)},
                      {"first", ToUtf8(row.First)},
                      {"second", ToUtf8(row.Second)},
                      {"differs", row.Differs}});
    }
    auto side = [](const SavedBuild* build) {
      return nlohmann::json{{"id", build->Row.Id}, {"name", ToUtf8(build->Row.Name)}};
    };
    PrintJson({{"first", side(pair[0])}, {"second", side(pair[1])}, {"rows", list}});
    return kDone;
  }
  // The 16 blank columns match the 2 of the mark plus the 14 of the item name below, so each
  // build's name stands above its values.
  std::printf("%s%s%s\n", PadRight("", 16).c_str(), PadRight(ToUtf8(pair[0]->Row.Name), 34).c_str(),
              ToUtf8(pair[1]->Row.Name).c_str());
  for (const ComparisonRow& row : rows) {
    // A mark before the rows that differ.
    std::printf("%s%s%s%s\n", row.Differs ? "* " : "  ", PadRight(ToUtf8(row.Item), 14).c_str(),
                PadRight(ToUtf8(row.First), 34).c_str(), ToUtf8(row.Second).c_str());
  }
  return kDone;
}

int FavouriteCommands::Run(CMatchDatabase& db) const {
  if (*importCode_) return RunImportCode(db);
  std::vector<SavedBuild> builds;
  // Not returned at once: `list` still prints the builds that were read and only then reports the
  // failure.
  const int failed = ReadSavedBuilds(db, builds);
  // A CLI::App used as a condition tells whether it was parsed.
  if (*list_) {
    nlohmann::json out = nlohmann::json::array();
    for (const SavedBuild& build : builds) {
      nlohmann::json pieces = nlohmann::json::array();
      for (const std::string& piece : build.Pieces) pieces.push_back(ToUtf8(piece));
      if (json_) {
        out.push_back({{"id", build.Row.Id},
                       {"name", ToUtf8(build.Row.Name)},
                       {"pieces", pieces},
                       {"charm", ToUtf8(build.CharmText)},
                       {"decorations", ToUtf8(build.DecoText)},
                       {"remark", ToUtf8(build.Row.Remark)}});
        continue;
      }
      std::string line = std::to_string(build.Row.Id) + "  " + ToUtf8(build.Row.Name);
      for (const std::string& piece : build.Pieces) line += "  " + ToUtf8(piece);
      line += "  " + ToUtf8(build.CharmText) + "  " + ToUtf8(build.DecoText) + "  " +
              ToUtf8(build.Row.Remark);
      std::printf("%s\n", line.c_str());
    }
    // One array for the whole list, `[]` when there are no builds; the text form then prints
    // nothing.
    if (json_) PrintJson(out);
    return failed ? kStoreFailed : kDone;
  }
  // With an incomplete list, a missing ID could be wrongly reported as not existing, so the
  // remaining commands stop here.
  if (failed) return kStoreFailed;
  if (*compare_) return RunCompare(db, builds);
  const SavedBuild* build = FindBuild(builds, id_);
  if (!build) return Refuse("no saved build has the ID " + std::to_string(id_));
  // The lookup above has already refused unknown IDs, so a nonzero result here is a failure of the
  // store.
  if (*remove_) return db.DeleteFavorMatch(id_) == 0 ? kDone : kStoreFailed;
  if (*code_) {
    const Result<CodedBuild> coded = BuildOfSavedRow(build->Row);
    // A failed first step passes its status on as the second result, so the one check below covers
    // both a row that cannot be turned into a build and a build that cannot be encoded.
    const Result<std::string> code = coded.IsOk() ? EncodeShareCode(*coded) : coded.GetStatus();
    if (!code.IsOk()) return Refuse(U8(u8"这个收藏无法写成分享码：") + ToUtf8(code.Message()));
    std::printf("%s\n", code->c_str());
    return kDone;
  }

  // Only `show` gets this far.
  const Build& saved = build->Value;
  const BuildDetails details =
      ComposeBuildDetails(db.Catalogue(), saved, DetailsWording::FavouritesPage);
  // What it takes to make the build besides its pieces.
  const std::string needs = ComposeNeedsText(db.Catalogue(), saved, {});
  if (json_) {
    nlohmann::json totals = nlohmann::json::array();
    // A row holds two skills side by side, so each entry of "totals" is an array of four strings:
    // name, value, name, value.
    for (const SkillTotalRow& row : details.SkillRows) {
      totals.push_back(
          {ToUtf8(row.Name1), ToUtf8(row.Value1), ToUtf8(row.Name2), ToUtf8(row.Value2)});
    }
    // The texts keep their "\r\n" in JSON; only the terminal output below goes through
    // TerminalLines.
    PrintJson({{"id", build->Row.Id},
               {"totals", totals},
               {"needs", ToUtf8(needs)},
               {"description", ToUtf8(details.Description)}});
    return kDone;
  }
  for (const SkillTotalRow& row : details.SkillRows) {
    std::printf("%s %s    %s %s\n", ToUtf8(row.Name1).c_str(), row.Value1.c_str(),
                ToUtf8(row.Name2).c_str(), row.Value2.c_str());
  }
  std::printf("\n%s\n\n%s", TerminalLines(needs).c_str(),
              TerminalLines(details.Description).c_str());
  return kDone;
}

}  // namespace vexa::cli
