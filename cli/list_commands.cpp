/*
 * Declares the `fixed`, `excluded` and `pieces` subcommands and carries them out against the
 * store. The constructor binds every option to a member, so the command line has to be parsed
 * before Chosen and Run look at the subcommands and members. Run sends `pieces` to the armour
 * look-up and both lists to one RunList, told apart by a flag. `pieces` and `add --keyword` share
 * LookUp, while adding a series and adding found pieces both end in AddMany. Texts from the store
 * are turned into UTF-8 just before they are printed.
 */
#include "cli/list_commands.h"

#include <cstdio>

#include "cli/cli_support.h"
#include "cli/terminal_text.h"
#include "store/catalogue.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "store/user_rows.h"
#include "views/armour_lists.h"
#include "views/piece_series.h"
#include "views/piece_texts.h"

namespace vexa::cli {
namespace {

nlohmann::json RowJson(const PieceRow& row, bool lookUp) {
  nlohmann::json item = {{"part", PartKeyword(row.Part)},
                         {"id", row.Id},
                         {"name", ToUtf8(row.Name)},
                         {"skills", ToUtf8(row.SkillText)}};
  if (lookUp) {
    // std::stoi throws on text without a number, so a row passed with lookUp set must carry a
    // numeric RareLevel.
    item["rarity"] = std::stoi(row.RareLevel);
    item["materials"] = ToUtf8(row.MaterialText);
  }
  return item;
}

// Part, ID, name and rarity are padded into columns; the skills have no fixed width and come after
// them, with the materials one space further on.
void PrintRows(const std::vector<PieceRow>& rows, bool lookUp) {
  for (const PieceRow& row : rows) {
    std::string line = PadRight(ToUtf8(row.PartLabel), 6) + PadRight(std::to_string(row.Id), 5) +
                       PadRight(ToUtf8(row.Name), 22);
    if (lookUp) line += PadRight(row.RareLevel, 3);
    line += ToUtf8(row.SkillText);
    if (lookUp) line += " " + ToUtf8(row.MaterialText);
    std::printf("%s\n", line.c_str());
  }
}

// Whether the list holds the piece.
bool Holds(CMatchDatabase& db, bool fixed, int part, int id, bool& failed) {
  std::vector<ListedPiece> pieces;
  // A failed read does not end the function: the scan still covers the rows that were read. A
  // false result therefore means "not in the list" only when `failed` is false too.
  failed = (fixed ? db.ReadFixedList(pieces) : db.ReadExceptList(pieces)) != 0;
  for (const ListedPiece& piece : pieces) {
    if (piece.Part == part && piece.Id == id) return true;
  }
  return false;
}

}  // namespace

// The two lists and `pieces` write into the same keyword, part and rarity members, so LookUp need
// not know which command was given.
ListCommands::ListCommands(CLI::App& app, std::string& dataDir) {
  AddListCommand(app, dataDir, fixed_, true);
  AddListCommand(app, dataDir, excluded_, false);

  pieces_ = app.add_subcommand("pieces", "Look armour up by part, name keyword and rarity");
  AddDataDir(pieces_, dataDir);
  pieces_->add_option("--part", lookUpPart_, "head, body, arm, waist, leg (default: every part)");
  pieces_->add_option("--keyword", keyword_, "A text the name contains")->required();
  pieces_->add_option("--rarity", rarity_, "The highest rarity (default: every rarity)")
      ->check(CLI::PositiveNumber);
  pieces_->add_flag("--json", json_, "Print JSON");
}

// `fixed` picks only the name and help texts here. The pointers kept in `command` are what RunList
// tests later to learn which leaf was parsed.
void ListCommands::AddListCommand(CLI::App& app, std::string& dataDir, ListCommand& command,
                                  bool fixed) {
  command.Command =
      app.add_subcommand(fixed ? "fixed" : "excluded",
                         fixed ? "The fixed list: parts with pieces here take only these pieces"
                               : "The excluded list: pieces a search never uses");
  // Exactly one leaf must be given. RunList relies on this: once list, clear and add are ruled
  // out, it takes the command to be remove.
  command.Command->require_subcommand(1);
  command.List = command.Command->add_subcommand("list", "List the pieces");
  command.List->add_flag("--json", json_, "Print JSON");
  command.Add = command.Command->add_subcommand(
      "add", std::string(fixed ? "Add a piece (it leaves the excluded list)"
                               : "Add a piece (it leaves the fixed list)") +
                 ", its whole series (--series), or every piece a look-up finds (--keyword)");
  command.Remove = command.Command->add_subcommand("remove", "Remove a piece");
  command.Remove->add_option("PART", part_, "head, body, arm, waist or leg")->required();
  command.Remove->add_option("ID", id_, "The piece's ID")->required();
  // Unlike those of `remove`, these two are not marked required, because --keyword can take their
  // place; the callback below checks the combination.
  CLI::Option* part = command.Add->add_option("PART", part_, "head, body, arm, waist or leg");
  CLI::Option* id = command.Add->add_option("ID", id_, "The piece's ID");
  CLI::Option* series = command.Add->add_flag(
      "--series", series_,
      "Every piece whose name begins with the piece's series (what its name shares with pieces "
      "of other parts, or what comes before a \"·\")");
  // The series is worked out from the piece that PART and ID name, so the flag means nothing
  // without both.
  series->needs(part)->needs(id);
  CLI::Option* keyword =
      command.Add->add_option("--keyword", keyword_, "Every piece whose name holds this text");
  keyword->excludes(part)->excludes(id)->excludes(series);
  command.Add->add_option("--part", lookUpPart_, "With --keyword: this part only")->needs(keyword);
  command.Add
      ->add_option("--rarity", rarity_, "With --keyword: the highest rarity (default: every one)")
      ->check(CLI::PositiveNumber)
      ->needs(keyword);
  // Neither needs() nor excludes() can say "PART and ID, or else --keyword". For `fixed add head`,
  // part counts 1 but id and keyword count 0, so this throws and parsing ends with an error.
  command.Add->callback([part, id, keyword] {
    if (keyword->count() == 0 && (part->count() == 0 || id->count() == 0)) {
      throw CLI::RequiredError("PART ID (or --keyword)");
    }
  });
  command.Clear = command.Command->add_subcommand("clear", "Remove every piece");
  for (CLI::App* leaf : {command.List, command.Add, command.Remove, command.Clear}) {
    AddDataDir(leaf, dataDir);
  }
}

// A CLI::App converts to true once it was parsed.
bool ListCommands::Chosen() const { return *fixed_.Command || *excluded_.Command || *pieces_; }

// Call this only when Chosen is true: with neither `pieces` nor `fixed` parsed, it takes
// `excluded` without testing it.
int ListCommands::Run(CMatchDatabase& db) const {
  if (*pieces_) return RunPieces(db);
  return *fixed_.Command ? RunList(db, fixed_, true) : RunList(db, excluded_, false);
}

int ListCommands::RunList(CMatchDatabase& db, const ListCommand& command, bool fixed) const {
  const PieceList list = fixed ? PieceList::Fixed : PieceList::Excluded;
  if (*command.List) {
    std::vector<PieceRow> rows;
    const bool complete = ReadListRows(db, list, rows);
    if (json_) {
      nlohmann::json out = nlohmann::json::array();
      for (const PieceRow& row : rows) out.push_back(RowJson(row, false));
      PrintJson(out);
    } else {
      PrintRows(rows, false);
    }
    // The rows that could be read are already on stdout by now; the message and the exit code tell
    // that the list is not complete.
    if (!complete) {
      std::fprintf(stderr, "%s\n", ToUtf8(WrongPartMessage()).c_str());
      return kStoreFailed;
    }
    return kDone;
  }
  if (*command.Clear) {
    return (fixed ? db.ClearFixedList() : db.ClearExceptList()) == 0 ? kDone : kStoreFailed;
  }
  // With --keyword there is no PART or ID, so this branch has to come before part_ is parsed.
  if (*command.Add && !keyword_.empty()) return RunAddFound(db, list);
  const int part = ParsePart(part_);
  if (part < 0) return Refuse("unknown part \"" + part_ + "\" (head, body, arm, waist, leg)");
  if (*command.Add) {
    // Only adding asks the catalogue. A piece that is in the list but not in the catalogue can
    // still be removed.
    if (!db.Catalogue().FindPiece(part, id_)) {
      return Refuse("the catalogue has no " + PartKeyword(part) + " piece " + std::to_string(id_));
    }
    if (series_) {
      return AddMany(db, list, PiecesOfSeries(db.Catalogue(), SeriesOf(db.Catalogue(), part, id_)));
    }
    return AddToPieceList(db, list, part, id_) == 0 ? kDone : kStoreFailed;
  }
  bool failed = false;
  // Looking first lets a piece that is not in the list be refused by name. A failed read is sorted
  // out before that, so it is not reported as a missing piece.
  if (!Holds(db, fixed, part, id_, failed)) {
    if (failed) return kStoreFailed;
    return Refuse(std::string("the ") + (fixed ? "fixed" : "excluded") + " list has no " +
                  PartKeyword(part) + " piece " + std::to_string(id_));
  }
  const int rc = fixed ? db.DeleteFromFixedList(part, id_) : db.DeleteFromExceptList(part, id_);
  return rc == 0 ? kDone : kStoreFailed;
}

// No value means refused, with the reason already given; an empty vector means the look-up ran and
// found nothing.
std::optional<std::vector<PieceRow>> ListCommands::LookUp(CMatchDatabase& db) const {
  std::string partText = ToLocal(U8(u8"全部"));
  if (!lookUpPart_.empty()) {
    const int part = ParsePart(lookUpPart_);
    if (part < 0) {
      Refuse("unknown part \"" + lookUpPart_ + "\" (head, body, arm, waist, leg)");
      return std::nullopt;
    }
    partText = PartLabel(part);
  }
  std::string keyword;
  // required() asks that the option is present, not that its text has content.
  if (keyword_.empty()) {
    Refuse(U8(u8"关键字不能为空"));
    return std::nullopt;
  }
  if (!ToSystemText(keyword_, keyword)) {
    Refuse("the keyword is not text GBK can hold");
    return std::nullopt;
  }
  // 0 can only mean that --rarity was not given, as the option's check accepts nothing below 1.
  const std::string rarity = rarity_ > 0 ? std::to_string(rarity_) : ToLocal(U8(u8"全部"));
  return LookUpPieces(db, partText, keyword, rarity);
}

// Finding nothing is no refusal here: the empty list goes on to AddMany.
int ListCommands::RunAddFound(CMatchDatabase& db, PieceList list) const {
  const std::optional<std::vector<PieceRow>> rows = LookUp(db);
  if (!rows) return kRefused;
  std::vector<ListedPiece> pieces;
  for (const PieceRow& row : *rows) pieces.push_back({row.Part, row.Id});
  return AddMany(db, list, pieces);
}

int ListCommands::AddMany(CMatchDatabase& db, PieceList list,
                          const std::vector<ListedPiece>& pieces) const {
  int added = 0;
  // On failure nothing is printed, so the table below appears only after the change was stored.
  if (AddManyToPieceList(db, list, pieces, added) != 0) return kStoreFailed;
  std::vector<PieceRow> rows;
  for (const ListedPiece& piece : pieces) {
    if (const ArmourPiece* found = db.Catalogue().FindPiece(piece.Part, piece.Id)) {
      // The material text stays empty, since PrintRows is called without the look-up columns.
      rows.push_back({piece.Part,
                      piece.Id,
                      PartLabel(piece.Part),
                      found->Name,
                      std::to_string(found->RareLevel),
                      PieceSkillColumn(db.Catalogue(), *found),
                      {}});
    }
  }
  PrintRows(rows, false);
  // The table shows the pieces asked for, including those already listed. With 5 pieces of which 2
  // were there before, added is 3 and the line reads 3 of 5.
  std::printf("%s%d%s%zu%s\n", U8(u8"已添加").c_str(), added, U8(u8"件（共").c_str(), pieces.size(),
              U8(u8"件，其余本来就在列表里）").c_str());
  return kDone;
}

int ListCommands::RunPieces(CMatchDatabase& db) const {
  const std::optional<std::vector<PieceRow>> found = LookUp(db);
  if (!found) return kRefused;
  const std::vector<PieceRow>& rows = *found;
  // The JSON output is the bare array, empty when nothing was found; the count line belongs to the
  // text output only.
  if (json_) {
    nlohmann::json out = nlohmann::json::array();
    for (const PieceRow& row : rows) out.push_back(RowJson(row, true));
    PrintJson(out);
  } else {
    PrintRows(rows, true);
    std::printf("%s%zu\n", U8(u8"搜索结果：").c_str(), rows.size());
  }
  return kDone;
}

}  // namespace vexa::cli
