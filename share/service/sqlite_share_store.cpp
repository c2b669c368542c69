/*
 * Keeps shares in one SQLite table, written through one connection and read through a second,
 * read-only one. The constructor readies the writer, brings the schema up to date and opens the
 * reader last, since a read-only open can neither create the file nor its tables. A post takes the
 * write lock, counts recent and stored rows, inserts and commits, all in one transaction under one
 * mutex. Lookups and listings use the other mutex and turn rows into shares with the same column
 * list and reader function.
 */
#include "share/service/sqlite_share_store.h"

#include <sqlite3.h>

#include <stdexcept>
#include <thread>

#include "store/sqlite/statement.h"

namespace vexa::service {
namespace {

// Run at every opening, so each statement must tolerate a file that already has it. WAL mode stays
// with the file, but the synchronous setting belongs to the connection and has to be set again
// each time.
constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS Shares(ID INTEGER PRIMARY KEY, Created INTEGER NOT NULL, "
    "Sender TEXT NOT NULL, Remark TEXT, Author TEXT, WeaponSlots INTEGER, "
    "HeadId INTEGER, HeadName TEXT, BodyId INTEGER, BodyName TEXT, ArmId INTEGER, ArmName TEXT, "
    "WstId INTEGER, WstName TEXT, LegId INTEGER, LegName TEXT, Charm TEXT, Decorations TEXT, "
    "SkillPoints TEXT, Skills TEXT, Materials TEXT, Attributes TEXT, Mac TEXT);"
    "CREATE INDEX IF NOT EXISTS SharesBySender ON Shares(Sender, Created);";

// Files made before shares were counted per address gain the column (empty for old rows).
constexpr const char* kPeerColumn = "ALTER TABLE Shares ADD COLUMN Peer TEXT NOT NULL DEFAULT '';";
// Kept apart from kSchema because the index names Peer, which a file may not have until
// kPeerColumn has run.
constexpr const char* kPeerIndex =
    "CREATE INDEX IF NOT EXISTS SharesByPeer ON Shares(Peer, Created);";

// The order is a contract with ReadShare, which reads by position: a column added or moved here
// shifts the numbers there.
constexpr const char* kColumns =
    "ID, Created, Remark, Author, WeaponSlots, HeadId, HeadName, BodyId, BodyName, ArmId, "
    "ArmName, WstId, WstName, LegId, LegName, Charm, Decorations, SkillPoints, Skills, "
    "Materials, Attributes, Mac";

StoredShare ReadShare(const sqlite::Statement& s) {
  StoredShare share;
  share.Id = s.Int64(0);
  share.Created = s.Int64(1);
  SharedBuild& b = share.Build;
  b.Remark = s.Text(2);
  b.Author = s.Text(3);
  b.WeaponSlots = s.Int(4);
  // Id and name alternate from column 5: part 0 reads 5 and 6, part 4 reads 13 and 14, so Charm
  // follows at 15.
  for (int part = 0; part < 5; ++part) {
    b.PieceIds[part] = s.Int(5 + 2 * part);
    b.PieceNames[part] = s.Text(6 + 2 * part);
  }
  b.Charm = s.Text(15);
  b.Decorations = s.Text(16);
  b.SkillPoints = s.Text(17);
  b.Skills = s.Text(18);
  b.Materials = s.Text(19);
  b.Attributes = s.Text(20);
  b.HardwareAddress = s.Text(21);
  return share;
}

// Another writer's lock is waited for this long; then the request is answered busy (503),
// well within what a client waits for its answer.
constexpr int kBusyMs = 3000;

}  // namespace

SqliteShareStore::SqliteShareStore(const std::string& path) {
  Result<sqlite::Handle> opened =
      sqlite::Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kBusyMs);
  if (!opened.IsOk()) throw std::runtime_error(path + ": " + opened.Message());
  db_ = std::move(opened).Value();
  // SQLite's own wait sleeps longer and longer (up to 100 ms a time), and another process that
  // writes steadily then takes the lock each time it comes free: a post could wait out its
  // three seconds while others were stored. Looking every millisecond takes it in turn.
  sqlite3_busy_handler(
      db_.get(),
      [](void* self, int tries) {
        // SQLite calls this on the thread that is waiting, which in Add holds mutex_, so
        // busySince_ needs no lock of its own.
        auto& since = static_cast<SqliteShareStore*>(self)->busySince_;
        const auto now = std::chrono::steady_clock::now();
        // The count starts again at 0 for each new wait, which restarts the clock. Returning 0
        // ends the wait, and the blocked call then reports SQLITE_BUSY.
        if (tries == 0) since = now;
        if (now - since >= std::chrono::milliseconds(kBusyMs)) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 1;
      },
      this);
  auto run = [this, &path](const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
      const std::string text = message ? message : "cannot create the schema";
      // The message is SQLite's allocation, so it is copied into text and freed before the throw
      // leaves the lambda.
      sqlite3_free(message);
      throw std::runtime_error(path + ": " + text);
    }
  };
  run(kSchema);
  bool hasPeer = false;
  {
    sqlite::Statement columns(db_.get(), "select name from pragma_table_info('Shares')");
    while (columns.Step() == SQLITE_ROW) hasPeer |= columns.Text(0) == "Peer";
  }
  // A new file takes this path too, as kSchema creates the table without Peer. On a later opening
  // the column exists, and a second ALTER would fail and make the constructor throw.
  if (!hasPeer) run(kPeerColumn);
  run(kPeerIndex);
  constexpr int kReadBusyMs = 1000;  // a checkpoint's moment, not another writer's transaction
  Result<sqlite::Handle> reader = sqlite::Open(path, SQLITE_OPEN_READONLY, kReadBusyMs);
  if (!reader.IsOk()) throw std::runtime_error(path + ": " + reader.Message());
  reader_ = std::move(reader).Value();
}

SqliteShareStore::~SqliteShareStore() = default;

ShareVerdict SqliteShareStore::Add(const SharedBuild& build, const std::string& sender,
                                   const std::string& peer, long long now,
                                   const StoreLimits& limits) {
  // Held to the end because the error message and the last row ID belong to the connection:
  // another thread's statement in between would replace them.
  std::lock_guard<std::mutex> lock(mutex_);
  sqlite3* db = db_.get();
  ShareVerdict verdict;
  std::string& error = verdict.Reason;
  auto failed = [&error, &verdict, db] {
    error = sqlite3_errmsg(db);
    // Another writer held the file past the wait: nothing was stored, and trying again later
    // may work.
    const int code = sqlite3_errcode(db);
    verdict.Kind = code == SQLITE_BUSY || code == SQLITE_LOCKED ? ShareVerdict::Unavailable
                                                                : ShareVerdict::Failed;
    return verdict;
  };
  // IMMEDIATE takes the write lock before the counts are read. With a plain BEGIN, two processes
  // could both count 9 of 10 and both go on to insert.
  sqlite::Transaction transaction(db, "BEGIN IMMEDIATE");
  if (transaction.Began() != SQLITE_OK) return failed();
  auto count = [db](const char* sql, const std::vector<sqlite::Value>& values) -> long long {
    sqlite::Statement statement(db, sql);
    // A count is never negative, so -1 can stand for a failed query.
    if (statement.BindAll(values) != SQLITE_OK || statement.Step() != SQLITE_ROW) return -1;
    return statement.Int64(0);
  };
  // With now at 1000, rows created from 941 on count and one at 940 does not. At a limit of 10,
  // ten such rows refuse the eleventh share.
  const long long bySender =
      count("select count(*) from Shares where Sender = ? and Created > ?", {sender, now - 60});
  const long long byPeer =
      count("select count(*) from Shares where Peer = ? and Created > ?", {peer, now - 60});
  // Shares are never deleted here: the highest ID is how many there are, read at once.
  const long long stored = count("select ifnull(max(ID), 0) from Shares", {});
  if (bySender < 0 || byPeer < 0 || stored < 0) return failed();
  if (bySender >= limits.PerSender || byPeer >= limits.PerAddress) {
    error = bySender >= limits.PerSender ? "too many shares within a minute"
                                         : "too many shares from this address within a minute";
    verdict.Kind = ShareVerdict::TooOften;
    return verdict;
  }
  if (stored >= limits.MaxShares) {
    error = "the store is full";
    verdict.Kind = ShareVerdict::Full;
    return verdict;
  }

  sqlite::Statement insert(
      db,
      "insert into Shares(Created, Sender, Peer, Remark, Author, WeaponSlots, HeadId, HeadName, "
      "BodyId, BodyName, ArmId, ArmName, WstId, WstName, LegId, LegName, Charm, Decorations, "
      "SkillPoints, Skills, Materials, Attributes, Mac) "
      "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  // The values must follow the insert's column list: six here, ten from the loop over the pieces,
  // seven texts last, 23 in all.
  std::vector<sqlite::Value> values{
      now, sender, peer, build.Remark, build.Author, static_cast<long long>(build.WeaponSlots)};
  for (int part = 0; part < 5; ++part) {
    values.emplace_back(static_cast<long long>(build.PieceIds[part]));
    values.emplace_back(build.PieceNames[part]);
  }
  for (const std::string* value :
       {&build.Charm, &build.Decorations, &build.SkillPoints, &build.Skills, &build.Materials,
        &build.Attributes, &build.HardwareAddress}) {
    values.emplace_back(*value);
  }
  if (insert.BindAll(values) != SQLITE_OK || insert.Step() != SQLITE_DONE) return failed();
  verdict.Id = sqlite3_last_insert_rowid(db);
  // Kind becomes Stored only after the commit succeeds. If it fails, Id is already set but means
  // nothing.
  if (transaction.Commit() != SQLITE_OK) return failed();
  verdict.Kind = ShareVerdict::Stored;
  return verdict;
}

namespace {

// A read that stopped short: the database is locked by another writer, or failed.
Status ReadFailure(sqlite3* db, int rc) {
  const std::string reason = sqlite3_errmsg(db);
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? Status::Busy(reason) : Status::IoError(reason);
}

}  // namespace

Result<StoredShare> SqliteShareStore::Find(long long id) {
  std::lock_guard<std::mutex> lock(readMutex_);
  sqlite::Statement select(reader_.get(),
                           std::string("select ") + kColumns + " from Shares where ID = ?");
  int rc = select.Bind(1, id);
  // A failed bind skips the step and keeps its code, so it ends in ReadFailure like a failed read.
  if (rc == SQLITE_OK) rc = select.Step();
  if (rc == SQLITE_ROW) return ReadShare(select);
  if (rc == SQLITE_DONE) return Status::NotFound("no share " + std::to_string(id));
  return ReadFailure(reader_.get(), rc);
}

// Ordering by ID follows the order of insertion, whatever the clocks said. A count of 0 gives an
// empty list, while SQLite takes a negative limit as no limit.
Result<std::vector<StoredShare>> SqliteShareStore::Latest(int count) {
  std::lock_guard<std::mutex> lock(readMutex_);
  std::vector<StoredShare> shares;
  sqlite::Statement select(
      reader_.get(), std::string("select ") + kColumns + " from Shares order by ID desc limit ?");
  int rc = select.Bind(1, static_cast<long long>(count));
  while (rc == SQLITE_OK && (rc = select.Step()) == SQLITE_ROW) {
    shares.push_back(ReadShare(select));
    // Back to OK so that the loop steps again. Only SQLITE_DONE counts as a full read; after any
    // other code the rows gathered so far are dropped and the error is returned.
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE) return ReadFailure(reader_.get(), rc);
  return shares;
}

}  // namespace vexa::service
