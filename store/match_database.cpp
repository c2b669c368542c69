#include "store/match_database.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "store/catalogue_columns.h"
#include "store/encoding.h"
#include "store/file_replace.h"
#include "store/gbk_literals.h"
#include "store/pending_config.h"
#include "store/report.h"
#include "store/sqlite/statement.h"
#include "store/user_schema.h"

namespace vexa {
namespace {

// How long a statement waits for another process's lock on a file before it fails.
constexpr int kBusyTimeoutMs = 1500;

constexpr const char* kNoConnection = "no database connection";

// SQLite's Unix file layer takes absolute paths of at most this many bytes.
constexpr size_t kMaxSqlitePathBytes = 512;

constexpr const char* kChangeNotStored = "用户数据文件未能打开，这项改动没有保存。";

// True for statements that may change a file; every statement of the store is our own text,
// and only queries start with "select".
bool ChangesData(const std::string& sql) {
  constexpr std::string_view kSelect = "select";
  if (sql.size() < kSelect.size()) return true;
  for (size_t i = 0; i < kSelect.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(sql[i])) != kSelect[i]) return true;
  }
  return false;
}

bool HasTable(sqlite3* db, const char* name) {
  sqlite::Statement statement(db, "select 1 from sqlite_master where type = 'table' and name = ?");
  return statement.Bind(1, std::string_view(name)) == SQLITE_OK && statement.Step() == SQLITE_ROW;
}

// The parent directory of `path` ("." for a bare name).
std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Why `path` could not be opened (or read as a database), in words a player can act on.
std::string OpenFailureCause(const std::string& path, int rc, bool mayCreate) {
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(path, ec).string();
  if (absolute.size() > kMaxSqlitePathBytes) return "路径太长（最多 512 字节）";
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return "这是一个文件夹，不是文件";
    if (access(path.c_str(), R_OK) != 0) return "没有读取这个文件的权限";
    if (rc == SQLITE_NOTADB) return "这不是数据库文件";
    if (mayCreate && access(path.c_str(), W_OK) != 0) return "没有写入这个文件的权限";
    return sqlite3_errstr(rc);
  }
  if (errno == ENAMETOOLONG) return "路径太长";
  if (errno == ENOTDIR) return "路径上有一个文件占了文件夹的位置";
  if (errno == EACCES) return "没有进入这个文件夹的权限";
  if (errno != ENOENT) return sqlite3_errstr(rc);
  const std::string parent = ParentOf(path);
  if (stat(parent.c_str(), &info) != 0) {
    if (errno == ENOTDIR) return "路径上有一个文件占了文件夹的位置";
    return "文件夹不存在";
  }
  if (!S_ISDIR(info.st_mode)) return "路径上有一个文件占了文件夹的位置";
  if (!mayCreate) return "文件不存在";
  if (access(parent.c_str(), W_OK) != 0) return "文件夹不可写，无法创建文件";
  return sqlite3_errstr(rc);
}

// The path as the player reads it: file names are UTF-8 on this system, but a folder from an
// archive made elsewhere may be named in GBK already, which is shown as it is.
std::string DisplayPath(const std::string& path) {
  std::string local;
  return TryUtf8ToLocal(path, local) ? local : path;
}

// The current row of `statement` as texts by column name; NULL as the text "NULL".
QueryRow RowOf(const sqlite::Statement& statement) {
  QueryRow row;
  for (int c = 0; c < statement.ColumnCount(); ++c) {
    row[statement.ColumnName(c)] = statement.IsNull(c) ? "NULL" : statement.Text(c);
  }
  return row;
}

int CollectRow(void* context, int columnCount, char** values, char** names) {
  auto* rows = static_cast<std::vector<QueryRow>*>(context);
  QueryRow row;
  for (int i = 0; i < columnCount; ++i) {
    row[names[i]] = values[i] ? values[i] : "NULL";
  }
  rows->push_back(std::move(row));
  return 0;
}

}  // namespace

CMatchDatabase::CMatchDatabase(const std::string& programDir)
    : CMatchDatabase(DataPathsIn(programDir)) {}

CMatchDatabase::CMatchDatabase(DataPaths paths) : paths_(std::move(paths)) {
  if (paths_.MakeFolders) {
    // The per-user directories, private to the player as the XDG rules ask.
    for (const std::string* file : {&paths_.UserData, &paths_.Config}) {
      const std::filesystem::path folder = std::filesystem::path(*file).parent_path();
      std::error_code ec;  // a folder that cannot be made shows in the open below
      if (std::filesystem::create_directories(folder, ec)) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
      }
    }
  }
  // Paths are handed to SQLite as the bytes they came as: the file system's names are bytes,
  // whatever encoding they were written in.
  // Settings writes cut off by a crash leave temporaries; they are never read, only removed.
  RemoveLeftoverTemporaries(paths_.Config);
  userData_ = Open(paths_.UserData, OpenMode::CreateIfMissing);
  if (userData_) CreateUserDatabase();
  if (userData_) FinishRestore();
  if (userData_) ClearStaleJournal();
  catalogueFile_ = Open(paths_.Catalogue, OpenMode::ReadOnly);
  if (catalogueFile_) {
    const std::string fault = CatalogueFault(catalogueFile_.get());
    if (!fault.empty()) {
      ++failures_;
      ShowError("无法打开游戏数据文件“" + DisplayPath(paths_.Catalogue) + "”：" + fault);
      catalogueFile_.reset();
    }
  }
  catalogue_.Load(*this);
}

CMatchDatabase::~CMatchDatabase() {
  catalogueFile_.reset();
  userData_.reset();
}

std::string CMatchDatabase::ExecutableDir() {
#ifdef __EMSCRIPTEN__
  // Under node the program is the script node runs, not node itself. A browser has no program
  // folder: the root of the in-memory file system stands for it.
  char* script = reinterpret_cast<char*>(static_cast<intptr_t>(MAIN_THREAD_EM_ASM_INT({
    const inNode = typeof process == 'object' && process.argv && process.argv[1];
    const dir = inNode ? require('path').dirname(process.argv[1]) + '/' : '/';
    const size = lengthBytesUTF8(dir) + 1;
    const copy = _malloc(size);
    stringToUTF8(dir, copy, size);
    return copy;
  })));
  std::string dir = script ? script : "./";
  free(script);
  return dir;
#else
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  std::string dir = exe.parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
#endif
}

CMatchDatabase::ConnectionHandle CMatchDatabase::Open(const std::string& path, OpenMode mode) {
  const bool mayCreate = mode == OpenMode::CreateIfMissing;
  auto fail = [this, &path, mayCreate](const std::string& cause) {
    ++failures_;
    std::string text = mayCreate ? "无法打开用户数据文件“" : "无法打开游戏数据文件“";
    ShowError(text + DisplayPath(path) + "”：" + cause);
    return nullptr;
  };
  // Only a regular file (or a link to one) is a database file here: a pipe or a device would
  // block the open, or feed it whatever comes.
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    return fail("这不是普通文件（管道、设备或套接字）");
  }
  const int flags = mayCreate ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  ConnectionHandle db(raw);  // SQLite hands out a handle even when opening fails
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // SQLite reads a file only when a statement needs it: one read of the schema shows now
    // whether it is a database at all.
    rc = sqlite3_exec(db.get(), "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return db;
  }
  return fail(OpenFailureCause(path, rc, mayCreate));
}

std::string CMatchDatabase::CatalogueFault(sqlite3* db) {
  // A page cut off or overwritten shows here, before the catalogue is read as if whole.
  std::string verdict;
  sqlite3_exec(
      db, "PRAGMA quick_check(1)",
      [](void* context, int, char** values, char**) {
        *static_cast<std::string*>(context) = values[0] ? values[0] : "";
        return 0;
      },
      &verdict, nullptr);
  if (verdict != "ok") return "文件已损坏（" + (verdict.empty() ? "无法检查" : verdict) + "）";
  // A file with none of the catalogue's tables (an empty one, or another program's) is not a
  // catalogue at all: said once, instead of once per table. One with some tables missing is
  // read, each missing table reported as it is read.
  std::vector<const char*> tables = {catalogue_columns::kDecoTable, catalogue_columns::kSkillTable,
                                     catalogue_columns::kSkillRankTable,
                                     catalogue_columns::kDefStoneLevelTable,
                                     catalogue_columns::kMaterialTable};
  for (int part = 0; part < kPartCount; ++part)
    tables.push_back(catalogue_columns::EquipTable(part));
  for (const char* table : tables) {
    if (HasTable(db, table)) return {};
  }
  return "这不是配装器的游戏数据（没有装备、技能等数据表）";
}

void CMatchDatabase::CreateUserDatabase() {
  // A file that is no database or cannot be read is left as it is: each operation reports it.
  const Result<int> version = UserSchemaVersionOf(userData_.get());
  if (!version.IsOk()) return;
  if (*version == NewestUserSchemaVersion()) return;  // read-only files stay silent
  // A read-only file of an older version that has the player's tables is read as it is: what
  // later versions add only serves changes, which that file refuses anyway.
  if (*version >= 1 && *version < NewestUserSchemaVersion() &&
      sqlite3_db_readonly(userData_.get(), "main") == 1) {
    return;
  }
  const SchemaOutcome outcome = MigrateUserSchema(userData_.get(), UserSchemaSteps());
  if (outcome.Done) return;
  ++failures_;
  const std::string what = "用户数据文件“" + DisplayPath(paths_.UserData) + "”";
  ShowError(outcome.Newer ? NewerSchemaMessage(what, outcome.Version)
                          : "无法更新" + what + "：" + outcome.Error);
  // A file of a newer release, or one whose tables could not be made (a full disk, say), is
  // left closed, so that every later operation says nothing was stored, not "no such table",
  // and nothing of this release writes into it.
  userData_.reset();
}

void CMatchDatabase::FinishRestore() {
  if (sqlite3_db_readonly(userData_.get(), "main") == 1) return;
  const Result<int> version = UserSchemaVersionOf(userData_.get());
  if (!version.IsOk() || *version != NewestUserSchemaVersion()) return;
  if (const Status finished = FinishPendingConfig(userData_.get(), paths_.Config);
      !finished.IsOk()) {
    ShowError("上次恢复备份时的config.ini还没有写成，下次启动时再试：" + finished.Message());
  }
}

void CMatchDatabase::ClearStaleJournal() {
  // Opening rolled back a journal that a kill left in the middle of a change. One left before
  // its first flush (its header still blank: nothing of the change reached the file) is not
  // "hot" to SQLite and would stay until the next change; a change that writes nothing new
  // lets SQLite remove it now. When another program is in the middle of a change, it is its
  // own journal: left alone, without waiting.
  const char* journal = sqlite3_filename_journal(sqlite3_db_filename(userData_.get(), "main"));
  if (!journal || access(journal, F_OK) != 0) return;
  if (sqlite3_db_readonly(userData_.get(), "main") == 1) return;
  const Result<int> version = UserSchemaVersionOf(userData_.get());
  if (!version.IsOk()) return;
  sqlite3_busy_timeout(userData_.get(), 0);
  {
    sqlite::Transaction touch(userData_.get(), "BEGIN IMMEDIATE");
    if (touch.Began() == SQLITE_OK &&
        sqlite::ExecScript(userData_.get(), "PRAGMA user_version = " + std::to_string(*version))
            .IsOk()) {
      (void)touch.Commit();  // failing, it leaves what was there: the next start tries again
    }
  }
  sqlite3_busy_timeout(userData_.get(), kBusyTimeoutMs);
}

sqlite::Transaction CMatchDatabase::BeginChange() {
  return sqlite::Transaction(userData_.get(), "BEGIN IMMEDIATE");
}

sqlite3* CMatchDatabase::Handle(Connection conn) const {
  return conn == Connection::Catalogue ? catalogueFile_.get() : userData_.get();
}

int CMatchDatabase::Execute(Connection conn, const std::string& sql) {
  sqlite3* db = Handle(conn);
  if (!db) return SQLITE_MISUSE;
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

int CMatchDatabase::Query(Connection conn, const std::string& sql, CQueryResult& result) {
  sqlite3* db = Handle(conn);
  if (!db) return SQLITE_MISUSE;
  std::vector<QueryRow> rows;
  const int rc = sqlite3_exec(db, sql.c_str(), &CollectRow, &rows, nullptr);
  result.AppendRows(std::move(rows));
  return rc;
}

int CMatchDatabase::QueryBound(Connection conn, const std::string& sql,
                               const std::vector<SqlValue>& params, CQueryResult* result) {
  sqlite::Statement statement(Handle(conn), sql);
  int rc = statement.BindAll(params);
  std::vector<QueryRow> rows;
  while (rc == SQLITE_OK) {
    const int step = statement.Step();
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) {
      rc = step;
      break;
    }
    rows.push_back(RowOf(statement));
  }
  if (result) result->AppendRows(std::move(rows));
  return rc;
}

std::string CMatchDatabase::ErrorText(Connection conn) const {
  sqlite3* db = Handle(conn);
  return std::string("sqlite3 exec:") + (db ? sqlite3_errmsg(db) : kNoConnection);
}

void CMatchDatabase::ShowError(const std::string& text) const { ReportMessage(text); }

bool CMatchDatabase::Checked(Connection conn, int rc, bool change) {
  if (!Handle(conn)) return FailWithoutConnection(change);
  if (rc == SQLITE_OK) return true;
  ++failures_;
  // SQLite's words, then which of the two files they are about.
  const std::string& path = conn == Connection::Catalogue ? paths_.Catalogue : paths_.UserData;
  ShowError(ErrorText(conn) + "\r\n文件：" + DisplayPath(path));
  return false;
}

bool CMatchDatabase::Run(Connection conn, const std::string& sql, CQueryResult* result) {
  const int rc = result ? Query(conn, sql, *result) : Execute(conn, sql);
  return Checked(conn, rc, ChangesData(sql));
}

bool CMatchDatabase::RunBound(Connection conn, const std::string& sql,
                              const std::vector<SqlValue>& params, CQueryResult* result) {
  return Checked(conn, QueryBound(conn, sql, params, result), ChangesData(sql));
}

bool CMatchDatabase::FailWithoutConnection(bool change) {
  // The failed open has been reported once already; reading again would only repeat it, but
  // a change the player asked for must not look stored.
  ++failures_;
  if (change) ShowError(kChangeNotStored);
  return false;
}

}  // namespace vexa
