/*
 * Puts the charm storage on the command line. The constructor registers the subcommands and binds
 * their options to members, so Run may be called only after parsing, when it picks the branch by
 * the subcommand that was parsed. Command-line text arrives in UTF-8 and is turned into GBK before
 * it is compared or stored, and stored text is turned back for printing. Changes are checked
 * against the catalogue and the stored rows first, so a bad request ends as a refusal and not as a
 * store failure.
 */
#include "cli/charm_commands.h"

#include <cstdio>

#include "cli/cli_support.h"
#include "cli/terminal_text.h"
#include "store/catalogue.h"
#include "store/charm_rules.h"
#include "store/encoding.h"
#include "store/match_database.h"
#include "transfer/charm_transfer.h"
#include "views/charm_storage.h"

namespace vexa::cli {
namespace {

// A skill system named by its name or by its KeyWord (pinyin initials), in GBK; "无" names none.
// Empty when nothing or more than one system answers to the text.
std::string ResolveSystemName(const GameCatalogue& catalogue, const std::string& utf8) {
  std::string gbk;
  if (!ToSystemText(utf8, gbk)) return {};
  if (gbk == ToLocal(U8(u8"无"))) return gbk;
  std::string match;
  int matches = 0;
  for (const SkillSystem& system : catalogue.SkillSystems()) {
    // A full name wins at once, even if KeyWord matches were counted before it was reached.
    if (system.Name == gbk) return gbk;
    if (system.KeyWord == gbk) {
      match = system.Name;
      ++matches;
    }
  }
  // If two systems share the KeyWord typed, `matches` is 2 and the result is empty, so the caller
  // refuses instead of picking one of them.
  return matches == 1 ? match : std::string();
}

// The pointer leads into `rows`, so it holds only while that vector is alive and unchanged. Null
// means that no row has the ID.
const StoredCharm* FindCharm(const std::vector<CharmRow>& rows, int id) {
  for (const CharmRow& row : rows) {
    if (row.Charm.Id == id) return &row.Charm;
  }
  return nullptr;
}

// The names a stored charm's IDs stand for, as the change dialog selects them.
std::string GradeNameOf(const GameCatalogue& catalogue, const StoredCharm& charm) {
  const CharmGrade* grade = catalogue.FindCharmGradeByIdText(charm.Stone.StoneLevel);
  return grade ? grade->Name : std::string();
}

// ID 0 stands for no system and is not looked up. An ID the catalogue does not know gives the same
// "无".
std::string SystemNameOf(const GameCatalogue& catalogue, int id) {
  const SkillSystem* system = id == 0 ? nullptr : catalogue.FindSkillSystem(id);
  return system ? system->Name : ToLocal(U8(u8"无"));
}

}  // namespace

CharmCommands::CharmCommands(CLI::App& app, std::string& dataDir) {
  charms_ =
      app.add_subcommand("charms", "The charms you own; the one in use takes part in searches");
  // Exactly one subcommand must follow `charms`. Run relies on this when it treats whatever is
  // left after its first tests as use or remove.
  charms_->require_subcommand(1);
  list_ = charms_->add_subcommand("list", "List the charms (* marks the one in use)");
  list_->add_flag("--json", json_, "Print JSON");
  add_ = charms_->add_subcommand("add", "Store a charm (not in use)");
  AddFieldOptions(add_);
  update_ = charms_->add_subcommand("update", "Change a charm; what is not given stays");
  // Several subcommands write to the same `id_`, `file_` and `fields_`. They do not clash, because
  // only one of them is parsed in a run.
  update_->add_option("ID", id_, "The charm's ID")->required();
  AddFieldOptions(update_);
  use_ = charms_->add_subcommand("use", "Mark a charm as the one in use");
  use_->add_option("ID", id_, "The charm's ID")->required();
  remove_ = charms_->add_subcommand("remove", "Delete a charm");
  remove_->add_option("ID", id_, "The charm's ID")->required();
  export_ = charms_->add_subcommand(
      "export", "Write every charm to a CSV file (UTF-8; the header line names the columns)");
  export_->add_option("FILE", file_, "The file to write (replaced whole)")->required();
  import_ = charms_->add_subcommand(
      "import",
      "Add the charms of a CSV file that you do not own yet; a file with any fault "
      "adds none and names the line and column");
  import_->add_option("FILE", file_, "The file to read")->required();
  import_->add_flag("--dry-run", dryRun_, "Check the file and say what would be added");
  for (CLI::App* leaf : {list_, add_, update_, use_, remove_, export_, import_}) {
    AddDataDir(leaf, dataDir);
  }
  // AddFieldOptions serves update as well, where the grade may be left out, so the requirement is
  // added here for add alone.
  add_->get_option("--grade")->required();
}

// The targets are optionals, so an option that was not typed stays unset. That is how `--slots 0`
// on update differs from leaving the slots as they are.
void CharmCommands::AddFieldOptions(CLI::App* command) {
  command->add_option("--grade", fields_.Grade, "The charm's grade, by name");
  command->add_option("--name", fields_.Name, "Your name for it (default on add: 我的护石)");
  command->add_option("--slots", fields_.Slots, "Slots (default on add: 0)");
  command->add_option("--skill1", fields_.Skill1,
                      "First skill system, by name or pinyin initials (default on add: 无)");
  command->add_option("--points1", fields_.Points1, "Points in the first skill system");
  command->add_option("--skill2", fields_.Skill2, "Second skill system");
  command->add_option("--points2", fields_.Points2, "Points in the second skill system");
}

int CharmCommands::Run(CMatchDatabase& db) const {
  if (*list_) return RunList(db);
  if (*add_ || *update_) return RunAddOrUpdate(db, update_->parsed());
  if (*export_ || *import_) return RunTransfer(db);
  std::vector<CharmRow> rows;
  if (ReadCharmRows(db, rows) != 0) return kStoreFailed;
  // Looking the ID up first lets an unknown one end with kRefused; past this point a failure is
  // the store's.
  if (!FindCharm(rows, id_)) return Refuse("no charm has the ID " + std::to_string(id_));
  const int rc = *use_ ? db.SetUsedDefStone(id_) : db.DeleteDefStone(id_);
  return rc == 0 ? kDone : kStoreFailed;
}

int CharmCommands::RunTransfer(CMatchDatabase& db) const {
  const CharmTransfer transfer =
      *export_ ? ExportCharms(db, file_) : ImportCharms(db, file_, dryRun_);
  if (!transfer.Done) {
    std::fprintf(stderr, "vexa-match: %s\n", ToUtf8(transfer.Message).c_str());
    // A transfer can fail because of the store or because of the request, for instance a fault in
    // the file, and the exit code keeps the two apart.
    return transfer.StoreFailed ? kStoreFailed : kRefused;
  }
  std::printf("%s\n", ToUtf8(transfer.Message).c_str());
  return kDone;
}

int CharmCommands::RunList(CMatchDatabase& db) const {
  std::vector<CharmRow> rows;
  // A failed read does not stop the listing: the rows that were read are still printed, and the
  // failure shows in the exit code.
  const int failed = ReadCharmRows(db, rows);
  if (json_) {
    // Made an array explicitly so that an empty storage prints [] and not null.
    nlohmann::json out = nlohmann::json::array();
    for (const CharmRow& row : rows) {
      out.push_back({{"id", row.Charm.Id},
                     {"name", ToUtf8(row.Charm.Name)},
                     {"inUse", row.Charm.InUse},
                     {"grade", ToUtf8(row.Grade)},
                     {"slots", row.Charm.Stone.SlotNum},
                     {"skill1", ToUtf8(row.Skill1)},
                     {"points1", row.Charm.Stone.SkillRankPoint1},
                     {"skill2", ToUtf8(row.Skill2)},
                     {"points2", row.Charm.Stone.SkillRankPoint2}});
    }
    PrintJson(out);
  } else {
    std::printf("%s\n", ToUtf8(CharmStorageHint(rows.empty())).c_str());
    for (const CharmRow& row : rows) {
      std::printf("%s%s%s%s%s%s%s%s\n", PadRight(std::to_string(row.Charm.Id), 5).c_str(),
                  PadRight(ToUtf8(row.ShownName), 18).c_str(),
                  PadRight(ToUtf8(row.Grade), 14).c_str(), PadRight(row.Charm.SlotText, 4).c_str(),
                  PadRight(ToUtf8(row.Skill1), 12).c_str(),
                  PadRight(row.Charm.Points1Text, 5).c_str(),
                  PadRight(ToUtf8(row.Skill2), 12).c_str(), row.Charm.Points2Text.c_str());
    }
  }
  return failed ? kStoreFailed : kDone;
}

// Works in layers: starting values, then the stored charm on update, then the options that were
// typed, then one check of the whole. For a charm with 2 slots and 5 points, `update 7 --points1
// 8` sends 2 slots and 8 points to the store.
int CharmCommands::RunAddOrUpdate(CMatchDatabase& db, bool update) const {
  const GameCatalogue& catalogue = db.Catalogue();
  // What the dialog would show before anything is typed.
  std::string name = ToLocal(U8(u8"我的护石"));
  // Only a placeholder on add, where --grade is required and replaces it below.
  std::string grade =
      catalogue.CharmGrades().empty() ? std::string() : catalogue.CharmGrades().front().Name;
  std::string skill1 = ToLocal(U8(u8"无")), skill2 = skill1;
  int slots = 0, points1 = 0, points2 = 0;
  if (update) {
    std::vector<CharmRow> rows;
    if (ReadCharmRows(db, rows) != 0) return kStoreFailed;
    const StoredCharm* charm = FindCharm(rows, id_);
    if (!charm) return Refuse("no charm has the ID " + std::to_string(id_));
    name = charm->Name;
    grade = GradeNameOf(catalogue, *charm);
    skill1 = SystemNameOf(catalogue, charm->Stone.SkillRankID1);
    skill2 = SystemNameOf(catalogue, charm->Stone.SkillRankID2);
    slots = charm->Stone.SlotNum;
    points1 = charm->Stone.SkillRankPoint1;
    points2 = charm->Stone.SkillRankPoint2;
  }
  if (fields_.Name && !ToSystemText(*fields_.Name, name)) {
    return Refuse("the name is not text GBK can hold");
  }
  if (fields_.Grade) {
    std::string typed;
    if (!ToSystemText(*fields_.Grade, typed)) return Refuse("unknown grade " + *fields_.Grade);
    if (!catalogue.FindCharmGradeByName(typed)) return Refuse("unknown grade " + *fields_.Grade);
    grade = typed;
  }
  // Each pair joins an option to the value it overrides. Typing "无" takes a system away, while an
  // empty result means that the text matched no system or several.
  for (auto [given, target] : {std::pair{&fields_.Skill1, &skill1}, {&fields_.Skill2, &skill2}}) {
    if (!*given) continue;
    *target = ResolveSystemName(catalogue, **given);
    if (target->empty()) return Refuse("unknown skill system " + **given);
  }
  if (fields_.Slots) slots = *fields_.Slots;
  if (fields_.Points1) points1 = *fields_.Points1;
  if (fields_.Points2) points2 = *fields_.Points2;
  // The store refuses a charm that breaks the rules too; said here, the refusal is the request's.
  CharmTexts charm{name,
                   grade,
                   std::to_string(slots),
                   skill1,
                   std::to_string(points1),
                   skill2,
                   std::to_string(points2)};
  const std::string refusal = CheckCharm(catalogue, charm);
  if (!refusal.empty()) return Refuse(ToUtf8(refusal));
  // Both calls take the full set of fields, so update passes the unchanged ones along too. They
  // come from the same CharmTexts that was checked above.
  const int rc = update ? db.UpdateDefStone(id_, charm.Name, charm.Grade, charm.Slots, charm.Skill1,
                                            charm.Points1, charm.Skill2, charm.Points2)
                        : db.AddDefStone(charm.Name, charm.Grade, charm.Slots, charm.Skill1,
                                         charm.Points1, charm.Skill2, charm.Points2);
  return rc == 0 ? kDone : kStoreFailed;
}

}  // namespace vexa::cli
