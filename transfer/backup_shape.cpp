#include "transfer/backup_shape.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>

#include "store/gbk_literals.h"
#include "store/user_schema.h"
#include "transfer/backup_file.h"

namespace vexa::backup_shape {
namespace {

// An entry of sqlite_master, its name in lower case (SQLite's names ignore ASCII case).
struct SchemaObject {
  std::string Type;  // "table", "virtual table", "index", "view" or "trigger"
  std::string Name;
  std::string ShownName;  // as the file spells it
  bool operator<(const SchemaObject& other) const {
    return Type != other.Type ? Type < other.Type : Name < other.Name;
  }
  bool operator==(const SchemaObject& other) const {
    return Type == other.Type && Name == other.Name;
  }
};

// Every object of `db` but SQLite's own: the indexes it makes for UNIQUE and PRIMARY KEY and its
// statistics and sequence tables, which hold no code.
std::set<SchemaObject> ObjectsOf(sqlite3* db) {
  sqlite::Statement list(
      db,
      "select type, lower(name), name, upper(substr(sql, 1, 14)) = 'CREATE VIRTUAL' "
      "from sqlite_master "
      "where not (type = 'index' and substr(name, 1, 17) = 'sqlite_autoindex_') "
      "and not (type = 'table' and name in ('sqlite_sequence', 'sqlite_stat1', 'sqlite_stat4'))");
  std::set<SchemaObject> objects;
  while (list.Step() == SQLITE_ROW) {
    const std::string type = list.Int(3) ? "virtual table" : list.Text(0);
    objects.insert({type, list.Text(1), list.Text(2)});
  }
  return objects;
}

std::string Quoted(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return text;
}

// What a column description holds besides the name.
enum class ColumnDetail { NameOnly, Declaration };

// The columns of table `name` (in lower case when asked); a hidden or generated column is
// marked, so that it never equals an ordinary one. With their declarations, each also carries
// its declared type, NOT NULL and its place in the primary key: a column that is the row's ID
// in user.db but an ordinary one in a file would hold values (none, or twice the same) that
// user.db cannot take as they are.
std::vector<std::string> ColumnsOf(sqlite3* db, const std::string& name, bool lowerCase,
                                   ColumnDetail detail = ColumnDetail::NameOnly) {
  sqlite::Statement read(db,
                         "select name, hidden, type, \"notnull\", pk from pragma_table_xinfo(?)");
  std::vector<std::string> columns;
  if (read.Bind(1, name) != SQLITE_OK) return columns;
  while (read.Step() == SQLITE_ROW) {
    std::string column = lowerCase ? LowerCase(read.Text(0)) : read.Text(0);
    if (read.Int(1) != 0) column += " (hidden)";
    if (detail == ColumnDetail::Declaration) {
      column += " " + LowerCase(read.Text(2)) + (read.Int(3) != 0 ? " not null" : "") + " pk" +
                std::to_string(read.Int(4));
    }
    columns.push_back(std::move(column));
  }
  return columns;
}

std::string KindOf(const std::string& type) {
  if (type == "table") return "表";
  if (type == "virtual table") return "虚拟表";
  if (type == "index") return "索引";
  if (type == "view") return "视图";
  return "触发器";
}

// A name from the file as a message shows it: at most 40 bytes.
std::string Shown(const std::string& name) {
  return name.size() <= 40 ? name : name.substr(0, 40) + "…";
}

}  // namespace

void Harden(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

Result<sqlite::Handle> EmptyUserData(int version) {
  Result<sqlite::Handle> opened =
      sqlite::Open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!opened.IsOk()) return opened.GetStatus();
  std::vector<SchemaStep> steps;
  for (const SchemaStep& step : UserSchemaSteps()) {
    if (step.Version <= version) steps.push_back(step);
  }
  const SchemaOutcome made = MigrateUserSchema(opened->get(), steps);
  if (!made.Done) return Status::IoError(made.Error);
  return opened;
}

std::vector<Table> PlayerTables(sqlite3* db) {
  sqlite::Statement list(db,
                         "select name from sqlite_master where type = 'table' and "
                         "substr(name, 1, 7) != 'sqlite_' and name not in (?, ?) order by rowid");
  std::vector<Table> tables;
  if (list.Bind(1, kPendingConfigTable) != SQLITE_OK ||
      list.Bind(2, backup_file::kOwnTable) != SQLITE_OK) {
    return tables;
  }
  while (list.Step() == SQLITE_ROW) {
    std::string name = list.Text(0);
    std::vector<std::string> columns = ColumnsOf(db, name, false);
    tables.push_back({std::move(name), std::move(columns)});
  }
  return tables;
}

bool HasBackupTable(sqlite3* db) {
  const std::set<SchemaObject> objects = ObjectsOf(db);
  return objects.contains({"table", "vexabackup", {}}) &&
         ColumnsOf(db, backup_file::kOwnTable, true) == std::vector<std::string>{"name", "content"};
}

std::string ShapeFault(sqlite3* backup, int version) {
  Result<sqlite::Handle> reference = EmptyUserData(version);
  if (!reference.IsOk()) return reference.Message();
  const std::set<SchemaObject> ofTheVersion = ObjectsOf(reference->get());
  std::set<SchemaObject> expected = ofTheVersion;
  expected.insert({"table", "vexabackup", backup_file::kOwnTable});
  const std::set<SchemaObject> found = ObjectsOf(backup);
  for (const SchemaObject& object : found) {
    if (!expected.contains(object)) {
      return "里面有配装器的备份不会有的" + KindOf(object.Type) + "“" + Shown(object.ShownName) +
             "”";
    }
  }
  for (const SchemaObject& object : expected) {
    if (!found.contains(object)) return "缺少" + KindOf(object.Type) + object.ShownName;
  }
  for (const SchemaObject& object : ofTheVersion) {
    if (object.Type != "table") continue;
    if (ColumnsOf(backup, object.ShownName, true, ColumnDetail::Declaration) !=
        ColumnsOf(reference->get(), object.ShownName, true, ColumnDetail::Declaration)) {
      return "表" + object.ShownName + "的列和数据版本" + std::to_string(version) + "的不同";
    }
  }
  return {};
}

Status CopyRows(sqlite3* from, sqlite3* to, const Table& table) {
  std::string columns, parameters;
  for (const std::string& column : table.Columns) {
    columns += (columns.empty() ? "" : ", ") + Quoted(column);
    parameters += parameters.empty() ? "?" : ", ?";
  }
  sqlite::Statement read(from, "select " + columns + " from " + Quoted(table.Name));
  sqlite::Statement write(
      to, "insert into " + Quoted(table.Name) + "(" + columns + ") values(" + parameters + ")");
  if (read.Prepared() != SQLITE_OK) return Status::Corrupt(sqlite3_errmsg(from));
  if (write.Prepared() != SQLITE_OK) return Status::IoError(sqlite3_errmsg(to));
  const int count = static_cast<int>(table.Columns.size());
  int stepped;
  while ((stepped = read.Step()) == SQLITE_ROW) {
    for (int column = 0; column < count; ++column) {
      if (write.BindColumn(column + 1, read, column) != SQLITE_OK) {
        return Status::IoError(sqlite3_errmsg(to));
      }
    }
    if (write.Step() != SQLITE_DONE) return Status::IoError(sqlite3_errmsg(to));
    write.Reset();
  }
  if (stepped != SQLITE_DONE) return Status::Corrupt(sqlite3_errmsg(from));
  return Status::Ok();
}

}  // namespace vexa::backup_shape
