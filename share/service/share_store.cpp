#include "share/service/share_store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace vexa::service {
namespace {

constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS Shares(ID INTEGER PRIMARY KEY, Created INTEGER NOT NULL, "
    "Sender TEXT NOT NULL, Remark TEXT, Author TEXT, WeaponSlots INTEGER, "
    "HeadId INTEGER, HeadName TEXT, BodyId INTEGER, BodyName TEXT, ArmId INTEGER, ArmName TEXT, "
    "WstId INTEGER, WstName TEXT, LegId INTEGER, LegName TEXT, Charm TEXT, Decorations TEXT, "
    "SkillPoints TEXT, Skills TEXT, Materials TEXT, Attributes TEXT, Mac TEXT);"
    "CREATE INDEX IF NOT EXISTS SharesBySender ON Shares(Sender, Created);";

constexpr const char* kColumns =
    "ID, Created, Remark, Author, WeaponSlots, HeadId, HeadName, BodyId, BodyName, ArmId, "
    "ArmName, WstId, WstName, LegId, LegName, Charm, Decorations, SkillPoints, Skills, "
    "Materials, Attributes, Mac";

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
  return Statement(raw, &sqlite3_finalize);
}

std::string Text(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

StoredShare ReadShare(sqlite3_stmt* s) {
  StoredShare share;
  share.Id = sqlite3_column_int64(s, 0);
  share.Created = sqlite3_column_int64(s, 1);
  SharedBuild& b = share.Build;
  b.Remark = Text(s, 2);
  b.Author = Text(s, 3);
  b.WeaponSlots = sqlite3_column_int(s, 4);
  for (int part = 0; part < 5; ++part) {
    b.PieceIds[part] = sqlite3_column_int(s, 5 + 2 * part);
    b.PieceNames[part] = Text(s, 6 + 2 * part);
  }
  b.Charm = Text(s, 15);
  b.Decorations = Text(s, 16);
  b.SkillPoints = Text(s, 17);
  b.Skills = Text(s, 18);
  b.Materials = Text(s, 19);
  b.Attributes = Text(s, 20);
  b.HardwareAddress = Text(s, 21);
  return share;
}

}  // namespace

void ShareStore::Closer::operator()(sqlite3* db) const { sqlite3_close(db); }

ShareStore::ShareStore(const std::string& path) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open(path.c_str(), &raw);
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    throw std::runtime_error(path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
  }
  sqlite3_busy_timeout(db_.get(), 5000);
  char* message = nullptr;
  if (sqlite3_exec(db_.get(), kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : "cannot create the schema";
    sqlite3_free(message);
    throw std::runtime_error(path + ": " + text);
  }
}

ShareStore::~ShareStore() = default;

long long ShareStore::Add(const SharedBuild& build, const std::string& sender, long long now,
                          int limit, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  sqlite3* db = db_.get();
  Statement recent = Prepare(db, "select count(*) from Shares where Sender = ? and Created > ?");
  if (!recent) {
    error = sqlite3_errmsg(db);
    return -1;
  }
  sqlite3_bind_text(recent.get(), 1, sender.data(), static_cast<int>(sender.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_int64(recent.get(), 2, now - 60);
  if (sqlite3_step(recent.get()) != SQLITE_ROW) {
    error = sqlite3_errmsg(db);
    return -1;
  }
  if (sqlite3_column_int64(recent.get(), 0) >= limit) return 0;

  Statement insert = Prepare(
      db,
      "insert into Shares(Created, Sender, Remark, Author, WeaponSlots, HeadId, HeadName, "
      "BodyId, BodyName, ArmId, ArmName, WstId, WstName, LegId, LegName, Charm, Decorations, "
      "SkillPoints, Skills, Materials, Attributes, Mac) "
      "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  if (!insert) {
    error = sqlite3_errmsg(db);
    return -1;
  }
  int index = 1;
  auto text = [&](const std::string& value) {
    sqlite3_bind_text(insert.get(), index++, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
  };
  sqlite3_bind_int64(insert.get(), index++, now);
  text(sender);
  text(build.Remark);
  text(build.Author);
  sqlite3_bind_int(insert.get(), index++, build.WeaponSlots);
  for (int part = 0; part < 5; ++part) {
    sqlite3_bind_int(insert.get(), index++, build.PieceIds[part]);
    text(build.PieceNames[part]);
  }
  for (const std::string* value :
       {&build.Charm, &build.Decorations, &build.SkillPoints, &build.Skills, &build.Materials,
        &build.Attributes, &build.HardwareAddress}) {
    text(*value);
  }
  if (sqlite3_step(insert.get()) != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    return -1;
  }
  return sqlite3_last_insert_rowid(db);
}

std::optional<StoredShare> ShareStore::Find(long long id) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement select =
      Prepare(db_.get(), std::string("select ") + kColumns + " from Shares where ID = ?");
  if (!select) return std::nullopt;
  sqlite3_bind_int64(select.get(), 1, id);
  if (sqlite3_step(select.get()) != SQLITE_ROW) return std::nullopt;
  return ReadShare(select.get());
}

std::vector<StoredShare> ShareStore::Latest(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<StoredShare> shares;
  Statement select = Prepare(
      db_.get(), std::string("select ") + kColumns + " from Shares order by ID desc limit ?");
  if (!select) return shares;
  sqlite3_bind_int(select.get(), 1, count);
  while (sqlite3_step(select.get()) == SQLITE_ROW) shares.push_back(ReadShare(select.get()));
  return shares;
}

}  // namespace vexa::service
