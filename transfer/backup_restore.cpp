// Restoring a backup: the file is checked and its rows taken (backup_shape.h) into a copy in
// memory, brought to this release's schema version there, and only then put into user.db, in
// one transaction together with config.ini's text (pending_config.h).
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <variant>

#include "store/charm_rules.h"
#include "store/file_replace.h"
#include "store/gbk_literals.h"
#include "store/match_database.h"
#include "store/pending_config.h"
#include "store/user_schema.h"
#include "transfer/backup_file.h"
#include "transfer/backup_shape.h"
#include "transfer/user_backup.h"

namespace vexa {
namespace {

const char* const kUnchanged = "恢复失败，现有的数据没有改变";
const char* const kRefused = "这不是配装器的备份文件，没有恢复";

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// What a backup gives: its rows at this release's schema version, and config.ini's text
// (nothing when the backup was made without one).
struct TakenBackup {
  sqlite::Handle Rows;
  std::optional<std::string> Config;
};

// Checks `backup` (a copy in memory of the file) and takes what it holds; a refusal is a
// BackupOutcome that says why.
std::variant<TakenBackup, BackupOutcome> Take(sqlite3* backup) {
  sqlite::Statement check(backup, "pragma quick_check");
  if (check.Step() != SQLITE_ROW || check.Text(0) != "ok") {
    return backup_file::Failed(kRefused, "文件已损坏或不是数据库");
  }
  if (!backup_shape::HasBackupTable(backup))
    return backup_file::Failed(kRefused, "没有配装器备份的标记");
  sqlite::Statement mark(backup, "select Content from VexaBackup where Name = 'format'");
  if (mark.Step() != SQLITE_ROW || mark.Text(0) != backup_file::kFormat) {
    return backup_file::Failed(kRefused, "没有配装器备份的标记");
  }
  const Result<int> version = UserSchemaVersionOf(backup);
  if (!version.IsOk()) return backup_file::Failed(kUnchanged, version.Message());
  if (*version > NewestUserSchemaVersion()) {
    return BackupOutcome{
        false, "没有恢复，现有的数据没有改变：" + NewerSchemaMessage("这个备份", *version)};
  }
  // A file of version 0 without the player's tables (any version below 1) is no user data.
  const int shapeVersion = std::max(*version, 1);
  if (const std::string fault = backup_shape::ShapeFault(backup, shapeVersion); !fault.empty()) {
    return backup_file::Failed(kRefused, fault);
  }

  Result<sqlite::Handle> rows = backup_shape::EmptyUserData(shapeVersion);
  if (!rows.IsOk()) return backup_file::Failed(kUnchanged, rows.Message());
  for (const backup_shape::Table& table : backup_shape::PlayerTables(rows->get())) {
    if (const Status copied = backup_shape::CopyRows(backup, rows->get(), table); !copied.IsOk()) {
      return backup_file::Failed(copied.Code() == StatusCode::kCorrupt ? kRefused : kUnchanged,
                                 copied.Message());
    }
  }
  const SchemaOutcome schema = MigrateUserSchema(rows->get(), UserSchemaSteps());
  if (!schema.Done) return backup_file::Failed(kUnchanged, schema.Error);
  // A charm comes in here too: its name is held to the width every other way in holds it to.
  sqlite::Statement names(rows->get(), "select ID, Name from DefStone order by ID");
  while (names.Step() == SQLITE_ROW) {
    if (GbkCharacters(names.Text(1)) > kMostCharmNameCharacters) {
      return backup_file::Failed(kRefused, "守护石" + names.Text(0) + "的名称超过" +
                                               std::to_string(kMostCharmNameCharacters) + "个字");
    }
  }

  TakenBackup taken{std::move(rows).Value(), std::nullopt};
  sqlite::Statement read(backup, "select Content from VexaBackup where Name = 'config.ini'");
  if (read.Step() == SQLITE_ROW) taken.Config = read.Text(0);
  return taken;
}

// Writes `text` to a new temporary file beside `target`: its path.
Result<std::string> WriteAside(const std::string& target, const std::string& text) {
  Result<std::string> created = CreateTemporaryFor(target);
  if (!created.IsOk()) return created;
  std::FILE* out = std::fopen(created->c_str(), "wb");
  bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // What stdio still buffered is written by fclose: its failure is a failed write too.
  if (out && std::fclose(out) != 0) written = false;
  if (!written) {
    unlink(created->c_str());
    return Status::IoError("无法写入config.ini");
  }
  return created;
}

// Replaces the player's rows of `userData` with those of `rows` and records `config` (or that
// config.ini stays), in one transaction.
Status PutRows(sqlite3* rows, sqlite3* userData, const std::optional<std::string>& config) {
  sqlite::Transaction transaction(userData, "BEGIN IMMEDIATE");
  if (transaction.Began() != SQLITE_OK) return Status::Busy(sqlite3_errmsg(userData));
  for (const backup_shape::Table& table : backup_shape::PlayerTables(rows)) {
    if (Status cleared = sqlite::ExecScript(userData, "delete from " + table.Name);
        !cleared.IsOk()) {
      return cleared;
    }
    if (Status copied = backup_shape::CopyRows(rows, userData, table); !copied.IsOk()) {
      return copied;
    }
  }
  Status recorded = config ? StagePendingConfig(userData, *config)
                           : sqlite::ExecScript(userData, "delete from PendingConfig");
  if (!recorded.IsOk()) return recorded;
  if (transaction.Commit() != SQLITE_OK) return Status::IoError(sqlite3_errmsg(userData));
  return Status::Ok();
}

}  // namespace

BackupOutcome RestoreBackup(CMatchDatabase& db, const std::string& file) {
  sqlite3* userData = UserBackupAccess::UserData(db);
  if (!userData) return backup_file::Failed(kUnchanged, "user.db没有打开");
  if (const Result<int> version = UserSchemaVersionOf(userData);
      !version.IsOk() || *version != NewestUserSchemaVersion()) {
    return backup_file::Failed(kUnchanged, "user.db不是这个版本的数据，或无法读取");
  }
  if (!IsRegularFile(file))
    return backup_file::Failed(kUnchanged, "找不到备份文件，或它不是普通文件");

  // The file is read once, into memory; every check and every row comes from that copy.
  Result<sqlite::Handle> copy =
      sqlite::Open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!copy.IsOk()) return backup_file::Failed(kUnchanged, copy.Message());
  backup_shape::Harden(copy->get());
  {
    Result<sqlite::Handle> opened = sqlite::Open(file, SQLITE_OPEN_READONLY);
    if (!opened.IsOk()) return backup_file::Failed(kUnchanged, opened.Message());
    if (const Status read = backup_file::CopyPages(opened->get(), copy->get()); !read.IsOk()) {
      return backup_file::Failed(kRefused, "文件已损坏或不是数据库");
    }
  }
  auto taken = Take(copy->get());
  if (auto* refusal = std::get_if<BackupOutcome>(&taken)) return *refusal;
  TakenBackup& backup = std::get<TakenBackup>(taken);
  copy->reset();  // the file's copy is no longer needed

  // config.ini is written aside first, so that a folder that takes no file refuses the whole
  // restore; it is put in place once user.db holds the restored rows.
  std::string configAside;
  if (backup.Config) {
    Result<std::string> aside = WriteAside(ResolveLinks(db.Paths().Config), *backup.Config);
    if (!aside.IsOk()) return backup_file::Failed(kUnchanged, aside.Message());
    configAside = std::move(aside).Value();
  }
  if (const Status put = PutRows(backup.Rows.get(), userData, backup.Config); !put.IsOk()) {
    if (!configAside.empty()) unlink(configAside.c_str());
    return backup_file::Failed(kUnchanged, put.Message());
  }
  const std::string contents = backup_file::Contents(userData);
  if (backup.Config) {
    if (const Status placed = FinishPendingConfig(userData, db.Paths().Config, configAside);
        !placed.IsOk()) {
      return {false, "user.db已恢复（" + contents + "），但config.ini还没有写成（" +
                         placed.Message() + "），下次启动时会再写"};
    }
  }
  return {true, "恢复完成：" + contents + (backup.Config ? "，以及config.ini" : "")};
}

}  // namespace vexa
