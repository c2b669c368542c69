// A search on a small catalogue made from the input: pieces, decorations and a charm with any
// values an int holds (the importer refuses many of them, but a test.db or user.db edited by
// hand holds them all). Every build found must activate every requested skill.
//
// Inputs stay cheap: one data folder serves the whole run. Each input replaces the rows of
// test.db and the charm in user.db through a connection of its own that never flushes (nothing
// here must survive a crash); the database object, opened once, then reads them as the program
// does, and the search and its explanation run over the catalogue and lists read.
#include <sqlite3.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/explanation.h"
#include "engine/search_inputs.h"
#include "engine/search_run.h"
#include "engine/skill_point_tables.h"
#include "fuzz_support.h"
#include "store/catalogue_import.h"
#include "store/match_database.h"
#include "store/sqlite/statement.h"

namespace {

using namespace vexa;

const char* const kSkills[] = {"attack", "weak", "crit", "guard"};

// The schema and the skills, made once with the importer.
const std::string& BaseCatalogue() {
  static const std::string path = [] {
    const std::string source = fuzz::ScratchDir() + "base-source/";
    std::filesystem::create_directories(source);
    for (const char* part : {"Equip_Head", "Equip_Body", "Equip_Arm", "Equip_Wst", "Equip_Leg"}) {
      fuzz::WriteFile(source + part + ".csv", fuzz::kEquipHeader);
    }
    fuzz::WriteFile(source + "Skill.csv",
                    "Name,SkillRankID,SkillRankPoint,KeyWord\nattack,1,10,a\nweak,1,-10,w\n"
                    "crit,2,10,c\nguard,3,15,g\n");
    fuzz::WriteFile(source + "SkillRank.csv", "ID,Name,KeyWord\n1,atk,a\n2,crt,c\n3,grd,g\n");
    fuzz::WriteFile(source + "Deco.csv",
                    "ID,Name,SlotNum,SkillRankID1,SkillRankPoint1,SkillRankID2,SkillRankPoint2\n");
    fuzz::WriteFile(source + "DefStoneLevel.csv", "ID,Name\n1,grade\n");
    fuzz::WriteFile(source + "Material.csv", "ID,Name\n1,ore\n");
    const std::string out = fuzz::ScratchDir() + "base.db";
    if (!BuildCatalogue(source, out).IsOk()) abort();
    return out;
  }();
  return path;
}

// Reads the input a few bytes at a time; zeros once it is used up.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  // Mostly small values, sometimes the int limits.
  long long Value() {
    const uint8_t kind = Next();
    if (kind % 16 == 0) return INT_MAX;
    if (kind % 16 == 1) return INT_MIN;
    return static_cast<int8_t>(Next());
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The folder, the database object on it and the connection that writes each input's rows.
struct Fixture {
  std::string Dir;
  std::unique_ptr<CMatchDatabase> Db;
  sqlite3* Writer = nullptr;
  std::unique_ptr<SkillPointTables> Tables = std::make_unique<SkillPointTables>();
  // Prepared once: emptying the tables, a row of each armour table, a decoration, the charm.
  std::vector<std::unique_ptr<sqlite::Statement>> Clear;
  std::vector<std::unique_ptr<sqlite::Statement>> AddPiece;
  std::unique_ptr<sqlite::Statement> AddDeco;
  std::unique_ptr<sqlite::Statement> SetCharm;
};

const char* const kArmourTables[] = {"Equip_Head", "Equip_Body", "Equip_Arm", "Equip_Wst",
                                     "Equip_Leg"};

std::unique_ptr<sqlite::Statement> Prepare(sqlite3* db, const std::string& sql) {
  auto statement = std::make_unique<sqlite::Statement>(db, sql);
  if (statement->Prepared() != SQLITE_OK) abort();
  return statement;
}

void Run(sqlite::Statement& statement) {
  if (statement.Step() != SQLITE_DONE) abort();
  statement.Reset();
}

Fixture& TheFixture() {
  static Fixture fixture = [] {
    Fixture made;
    made.Dir = fuzz::ScratchDir() + "run/";
    std::filesystem::create_directories(made.Dir);
    std::filesystem::copy_file(BaseCatalogue(), made.Dir + "test.db");
    made.Db = std::make_unique<CMatchDatabase>(made.Dir);
    if (made.Db->Execute(Connection::UserData,
                         "insert into DefStone values(1,'c',1,0,1,0,2,0,1)") != 0 ||
        sqlite3_open((made.Dir + "test.db").c_str(), &made.Writer) != SQLITE_OK ||
        sqlite3_exec(made.Writer,
                     ("ATTACH '" + made.Dir +
                      "user.db' AS user; PRAGMA main.synchronous = OFF;"
                      "PRAGMA user.synchronous = OFF;"
                      "PRAGMA main.journal_mode = MEMORY; PRAGMA user.journal_mode = MEMORY;")
                         .c_str(),
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
      abort();
    }
    for (const char* table : kArmourTables) {
      made.Clear.push_back(Prepare(made.Writer, std::string("delete from ") + table));
      // ID, slots, two systems and their points, defence, two resistances, a material count.
      made.AddPiece.push_back(Prepare(made.Writer, std::string("insert into ") + table +
                                                       " values(?,'p',1,?,?,?,0,0,0,?,?,0,0,0,?,"
                                                       "0,?,0,0,0,?,1,0,0,0,?,0,0,0,0,0)"));
    }
    made.Clear.push_back(Prepare(made.Writer, "delete from Deco"));
    made.AddDeco = Prepare(made.Writer, "insert into Deco values(?,'d',?,?,?,?,?)");
    made.SetCharm = Prepare(made.Writer,
                            "update user.DefStone set SlotNum = ?, SkillRankPoint1 = ?, "
                            "SkillRankPoint2 = ?");
    return made;
  }();
  return fixture;
}

}  // namespace

// Each input allocates and frees a few megabytes; a smaller quarantine than the default 256 MB
// reuses that memory instead of touching fresh pages (freed memory is still poisoned for as long
// as an input runs), and two frames name where a block was allocated.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16:malloc_context_size=2";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Reading the catalogue prepares a dozen statements per input; more room for SQLite's small
  // allocations in each connection keeps most of them out of the sanitizer's allocator.
  if (sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 1200, 2000) != SQLITE_OK ||
      sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK) {
    abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SilenceReports();
  if (size > 200) return 0;  // a small catalogue keeps each run short
  Fixture& fixture = TheFixture();

  Bytes in(data, size);
  const uint8_t request = in.Next();
  const uint8_t options = in.Next();
  auto bind = [](sqlite::Statement& statement, int index, long long value) {
    if (statement.Bind(index, value) != SQLITE_OK) abort();
  };
  if (sqlite3_exec(fixture.Writer, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) abort();
  for (auto& clear : fixture.Clear) Run(*clear);
  for (int row = 0; !in.Empty() && row < 20; ++row) {
    const uint8_t what = in.Next();
    if (what % 8 == 7) {
      sqlite::Statement& deco = *fixture.AddDeco;
      bind(deco, 1, in.Next() % 8);
      bind(deco, 2, static_cast<int8_t>(in.Next()) % 5);
      bind(deco, 3, in.Next() % 4);
      bind(deco, 4, in.Value());
      bind(deco, 5, in.Next() % 4);
      bind(deco, 6, in.Value());
      Run(deco);
      continue;
    }
    // A piece: ID, slots and the points of two systems (3 may be the body doubler's).
    sqlite::Statement& piece = *fixture.AddPiece[what % 5];
    const uint8_t system2 = in.Next() % 4;
    bind(piece, 1, in.Next() % 12);
    bind(piece, 2, static_cast<int8_t>(in.Next()) % 5);
    bind(piece, 3, in.Next() % 4);
    bind(piece, 4, system2 == 3 ? 100 : system2);
    for (int value = 5; value <= 10; ++value) bind(piece, value, in.Value());
    Run(piece);
  }
  sqlite::Statement& charm = *fixture.SetCharm;
  bind(charm, 1, options % 5);
  bind(charm, 2, static_cast<int8_t>(request) % 2 ? INT_MAX : request % 20);
  bind(charm, 3, -static_cast<long long>(options));
  Run(charm);
  if (sqlite3_exec(fixture.Writer, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) abort();

  GameCatalogue catalogue;
  catalogue.Load(*fixture.Db);
  SkillPointTables& tables = *fixture.Tables;
  std::memset(&tables, 0, sizeof tables);  // plain arrays: all zero is the empty table
  LoadSkillPointTables(catalogue, tables);

  MatchCondition condition;
  condition.SkillNames = {kSkills[request % 4], kSkills[(request / 4) % 4]};
  if (request & 0x40) condition.SkillNames.push_back("guard");
  condition.WeaponSlotNum = options % 4;
  condition.AutoWeaponSlots = (options & 0x10) != 0;
  condition.NoDecorations = (options & 0x20) != 0;
  condition.UseStone = (options & 0x40) ? 1 : 0;
  // The fixed and excluded lists stay empty here; the charm is read as a search reads it.
  PlayerLists player;
  if (const std::optional<StoredCharm> used = CharmInUse(*fixture.Db, condition.UseStone)) {
    player.Charm = used->Stone;
  }
  const SearchInputs inputs = MakeSearchInputs(catalogue, tables, condition, std::move(player));

  const std::atomic<bool> stop{false};
  const SearchOutcome outcome = RunSearch(tables, inputs, stop, {});
  fuzz::Check(outcome.Completed);
  fuzz::Check(outcome.Results.size() <= static_cast<size_t>(kMaxResults));
  if (outcome.Results.empty()) {
    // The explanation has one line per requested skill.
    const NoBuildExplanation why = ExplainNoBuilds(catalogue, tables, inputs, stop);
    fuzz::Check(why.Skills.size() == condition.SkillNames.size());
  }
  const MatchCondition& ran = inputs.Condition;
  for (const MatchResult& result : outcome.Results) {
    BuildEvaluator evaluator(tables, ResolveSkills(catalogue, condition.SkillNames),
                             inputs.Lists.RelevantDecos, inputs.Lists.Stone,
                             ran.AutoWeaponSlots ? result.WeaponSlots : ran.WeaponSlotNum);
    fuzz::Check(evaluator.Evaluate(EquipIdsOf(result)));
  }
  return 0;
}
