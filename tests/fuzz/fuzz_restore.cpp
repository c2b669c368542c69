// Restoring a backup file made from the input: whatever the file holds, the restore ends with
// user.db either unchanged or holding exactly the file's rows, never part of them; nothing of
// the file's schema (a trigger, a view, an index, a table) gets into user.db; config.ini is the
// old one or the file's; and the store then reads what was restored without harm.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "store/match_database.h"
#include "store/sqlite/statement.h"
#include "transfer/user_backup.h"

namespace {

using namespace vexa;

const char* const kPlayerTables[] = {"DefStone", "FixedList", "ExceptList", "FavorMatch"};

// Every row of the player's tables in `db`, as one text; empty when a table cannot be read.
std::string Rows(sqlite3* db) {
  std::string rows;
  for (const char* table : kPlayerTables) {
    sqlite::Statement read(db, std::string("select * from ") + table + " order by rowid");
    if (read.Prepared() != SQLITE_OK) return {};
    rows += table;
    rows += ":";
    while (read.Step() == SQLITE_ROW) {
      for (int column = 0; column < read.ColumnCount(); ++column) {
        rows += read.IsNull(column) ? std::string("<null>") : read.Text(column);
        rows += "|";
      }
      rows += "\n";
    }
  }
  return rows;
}

std::string Schema(sqlite3* db) {
  sqlite::Statement read(db, "select type, name from sqlite_master order by type, name");
  std::string schema;
  while (read.Step() == SQLITE_ROW) schema += read.Text(0) + " " + read.Text(1) + ";";
  return schema;
}

struct Fixture {
  std::string Dir;
  std::unique_ptr<CMatchDatabase> Db;
  sqlite::Handle Reader;  // user.db as another program sees it
};

Fixture& TheFixture() {
  static Fixture fixture = [] {
    Fixture made;
    made.Dir = fuzz::ScratchDir() + "data/";
    std::filesystem::create_directories(made.Dir);
    made.Db = std::make_unique<CMatchDatabase>(made.Dir);  // no catalogue: reported, silenced
    Result<sqlite::Handle> reader = sqlite::Open(made.Dir + "user.db", SQLITE_OPEN_READONLY);
    if (!reader.IsOk()) abort();
    made.Reader = std::move(reader).Value();
    return made;
  }();
  return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SilenceReports();
  Fixture& fixture = TheFixture();
  CMatchDatabase& db = *fixture.Db;
  const std::string file = fuzz::ScratchDir() + "input.vexa";
  fuzz::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));

  // Something to lose: a charm, a list entry and a saved build, and a config.ini.
  const std::string config = fixture.Dir + "config.ini";
  fuzz::WriteFile(config, "[Config]\r\nBefore=1\r\n");
  fuzz::Check(db.Execute(Connection::UserData,
                         "insert into DefStone values(null,'c',1,1,1,2,0,0,0);"
                         "insert into FixedList values(0, 1);"
                         "insert into FavorMatch(Name) values('b')") == 0);
  const std::string schema = Schema(fixture.Reader.get());
  const std::string before = Rows(fixture.Reader.get());
  fuzz::Check(!schema.empty() && !before.empty());

  const BackupOutcome outcome = RestoreBackup(db, file);
  fuzz::Check(!outcome.Message.empty());
  fuzz::Check(Schema(fixture.Reader.get()) == schema);
  const std::string after = Rows(fixture.Reader.get());
  const std::string configAfter = [&] {
    std::ifstream in(config, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  if (outcome.Done) {
    // Exactly the file's rows (a file the restore took has the player's tables).
    Result<sqlite::Handle> backup = sqlite::Open(file, SQLITE_OPEN_READONLY);
    fuzz::Check(backup.IsOk() && Rows(backup->get()) == after);
    sqlite::Statement read(backup->get(),
                           "select Content from VexaBackup where Name = 'config.ini'");
    fuzz::Check(read.Step() == SQLITE_ROW ? configAfter == read.Text(0)
                                          : configAfter == "[Config]\r\nBefore=1\r\n");
  } else {
    fuzz::Check(after == before);
    fuzz::Check(configAfter == "[Config]\r\nBefore=1\r\n");
  }

  // What was restored reads without harm, however odd its values.
  std::vector<StoredCharm> charms;
  std::vector<SavedBuildRow> saved;
  std::vector<ListedPiece> fixed, excluded;
  (void)db.ReadCharms(charms);
  (void)db.ReadFavorMatches(saved);
  (void)db.ReadFixedList(fixed);
  (void)db.ReadExceptList(excluded);

  // The next input starts again from few rows.
  fuzz::Check(db.Execute(Connection::UserData,
                         "delete from DefStone; delete from FixedList; delete from ExceptList;"
                         "delete from FavorMatch") == 0);
  return 0;
}
