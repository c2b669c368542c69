#include "transfer/user_backup.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "store/file_read.h"
#include "store/file_replace.h"
#include "store/gbk_literals.h"
#include "store/match_database.h"
#include "store/sqlite/statement.h"
#include "store/user_schema.h"

namespace vexa {

// The one door into CMatchDatabase that backups need: its user.db connection.
struct UserBackupAccess {
  static sqlite3* UserData(CMatchDatabase& db) { return db.Handle(Connection::UserData); }
};

namespace {

constexpr const char* kFormat = "vexa-equip-matcher user data backup 1";
constexpr size_t kMaxConfigBytes = 1 << 20;

using OwnedConnection = sqlite::Handle;

OwnedConnection OpenFile(const std::string& path, int flags, std::string& error) {
  Result<sqlite::Handle> opened = sqlite::Open(path, flags);
  if (!opened.IsOk()) {
    error = opened.Message();
    return nullptr;
  }
  return std::move(opened).Value();
}

// Copies every page of `from` into `to` in one step, trying again a few times while another
// connection holds a lock (each step first waits out the connections' busy time-outs). The
// destination is written in one transaction: when the copy fails it keeps what it had.
bool CopyPages(sqlite3* from, sqlite3* to, std::string& error) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup) {
    error = sqlite3_errmsg(to);
    return false;
  }
  int rc = SQLITE_OK;
  for (int attempt = 0; attempt < 3; ++attempt) {
    rc = sqlite3_backup_step(backup, -1);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    usleep(50 * 1000);  // (<chrono> has a literal GBK cannot hold)
  }
  const int finished = sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE || finished != SQLITE_OK) {
    error = rc != SQLITE_DONE ? sqlite3_errstr(rc) : sqlite3_errmsg(to);
    return false;
  }
  return true;
}

long long Count(sqlite3* db, const std::string& table) {
  sqlite::Statement count(db, "select count(*) from " + table);
  return count.Step() == SQLITE_ROW ? count.Int64(0) : 0;
}

// "守护石N个，固定M件，排除K件，收藏配装J个"
std::string Contents(sqlite3* db) {
  return "守护石" + std::to_string(Count(db, "DefStone")) + "个，固定装备" +
         std::to_string(Count(db, "FixedList")) + "件，排除装备" +
         std::to_string(Count(db, "ExceptList")) + "件，收藏配装" +
         std::to_string(Count(db, "FavorMatch")) + "个";
}

BackupOutcome Failed(const std::string& what, const std::string& why) {
  return {false, what + "（" + why + "）"};
}

// Why `db` is not a backup of this program; empty when it is. Leaves its config.ini in
// `config` (nothing when the backup was made without one).
std::string NotABackup(sqlite3* db, std::optional<std::string>& config) {
  sqlite::Statement check(db, "pragma quick_check");
  if (check.Step() != SQLITE_ROW || check.Text(0) != "ok") return "文件已损坏或不是数据库";
  sqlite::Statement mark(db, "select Content from VexaBackup where Name = 'format'");
  if (mark.Prepared() != SQLITE_OK || mark.Step() != SQLITE_ROW || mark.Text(0) != kFormat) {
    return "没有配装器备份的标记";
  }
  for (const char* table : kUserTables) {
    sqlite::Statement has(db, "select 1 from sqlite_master where type = 'table' and name = ?");
    if (has.Bind(1, table) != SQLITE_OK || has.Step() != SQLITE_ROW) {
      return std::string("缺少表") + table;
    }
  }
  sqlite::Statement read(db, "select Content from VexaBackup where Name = 'config.ini'");
  if (read.Step() == SQLITE_ROW) config = read.Text(0);
  return {};
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

BackupOutcome WriteBackup(CMatchDatabase& db, const std::string& file) {
  const std::string what = "备份失败，没有写入备份文件";
  sqlite3* userData = UserBackupAccess::UserData(db);
  if (!userData) return Failed(what, "user.db没有打开");
  std::optional<std::string> config;
  {
    Result<std::string> text = ReadWholeFile(db.Paths().Config, kMaxConfigBytes);
    if (text.IsOk()) {
      config = std::move(text).Value();
    } else if (access(db.Paths().Config.c_str(), F_OK) == 0) {
      return Failed(what, "无法读取config.ini：" + text.Message());
    }
  }
  const std::string target = ResolveLinks(file);
  // What a backup to this file cut off by a kill left beside it goes now.
  RemoveLeftoverTemporaries(target);
  const Result<std::string> made = CreateTemporaryFor(target);
  if (!made.IsOk()) return Failed(what, made.Message());
  const std::string& temporary = *made;
  std::string error;
  auto fail = [&](const std::string& why) {
    unlink(temporary.c_str());
    return Failed(what, why);
  };
  std::string contents;
  {
    OwnedConnection copy = OpenFile(temporary, SQLITE_OPEN_READWRITE, error);
    if (!copy) return fail(error);
    if (!CopyPages(userData, copy.get(), error)) return fail(error);
    const Status table = sqlite::ExecScript(
        copy.get(), "create table VexaBackup(Name text primary key, Content text)");
    if (!table.IsOk()) return fail(table.Message());
    char created[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(created, sizeof created, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::vector<std::pair<std::string, std::string>> rows = {{"format", kFormat},
                                                             {"created", created}};
    if (config) rows.emplace_back("config.ini", *config);
    for (const auto& [name, content] : rows) {
      sqlite::Statement insert(copy.get(), "insert into VexaBackup values(?, ?)");
      if (insert.Bind(1, name) != SQLITE_OK || insert.Bind(2, content) != SQLITE_OK ||
          insert.Step() != SQLITE_DONE) {
        return fail(sqlite3_errmsg(copy.get()));
      }
    }
    contents = Contents(copy.get());
    if (sqlite3_close(copy.release()) != SQLITE_OK) return fail("cannot close the backup");
  }
  if (const Status committed = CommitReplacement(temporary, target); !committed.IsOk()) {
    return Failed(what, committed.Message());
  }
  return {true, "备份完成：" + contents + (config ? "，以及config.ini" : "")};
}

BackupOutcome RestoreBackup(CMatchDatabase& db, const std::string& file) {
  const std::string what = "恢复失败，现有的数据没有改变";
  sqlite3* userData = UserBackupAccess::UserData(db);
  if (!userData) return Failed(what, "user.db没有打开");
  if (!IsRegularFile(file)) return Failed(what, "找不到备份文件，或它不是普通文件");
  std::string error;
  OwnedConnection backup = OpenFile(file, SQLITE_OPEN_READONLY, error);
  if (!backup) return Failed(what, error);
  std::optional<std::string> config;
  const std::string refusal = NotABackup(backup.get(), config);
  if (!refusal.empty()) return Failed("这不是配装器的备份文件，没有恢复", refusal);

  // The snapshot without its VexaBackup table, in memory, brought to this release's schema
  // version there, before user.db is touched.
  OwnedConnection snapshot = OpenFile(":memory:", SQLITE_OPEN_READWRITE, error);
  if (!snapshot || !CopyPages(backup.get(), snapshot.get(), error)) return Failed(what, error);
  if (const Status dropped = sqlite::ExecScript(snapshot.get(), "drop table VexaBackup");
      !dropped.IsOk()) {
    return Failed(what, dropped.Message());
  }
  backup.reset();
  const SchemaOutcome schema = MigrateUserSchema(snapshot.get(), UserSchemaSteps());
  if (schema.Newer) {
    return {false,
            "没有恢复，现有的数据没有改变：" + NewerSchemaMessage("这个备份", schema.Version)};
  }
  if (!schema.Done) return Failed(what, schema.Error);

  // config.ini is written aside first and put in place only after user.db is restored.
  std::string configTarget, configTemporary;
  if (config) {
    configTarget = ResolveLinks(db.Paths().Config);
    Result<std::string> created = CreateTemporaryFor(configTarget);
    if (!created.IsOk()) return Failed(what, created.Message());
    configTemporary = std::move(created).Value();
    std::FILE* out = std::fopen(configTemporary.c_str(), "wb");
    bool written = out && std::fwrite(config->data(), 1, config->size(), out) == config->size();
    // What stdio still buffered is written by fclose: its failure is a failed write too.
    if (out && std::fclose(out) != 0) written = false;
    if (!written) {
      unlink(configTemporary.c_str());
      return Failed(what, "无法写入config.ini");
    }
  }
  if (!CopyPages(snapshot.get(), userData, error)) {
    if (config) unlink(configTemporary.c_str());
    return Failed(what, error);
  }
  const std::string contents = Contents(userData);
  if (config) {
    if (const Status committed = CommitReplacement(configTemporary, configTarget);
        !committed.IsOk()) {
      return {false, "user.db已恢复（" + contents + "），但config.ini没有恢复（" +
                         committed.Message() + "）"};
    }
  }
  return {true, "恢复完成：" + contents + (config ? "，以及config.ini" : "")};
}

}  // namespace vexa
