/*
 * Loads one CSV file per table into memory, checks each cell against a layout built in code, then
 * writes the tables into a new SQLite file that replaces the target. WriteCatalogue drives this:
 * LoadTable must succeed for all layouts before WriteDatabase opens anything, so a bad source
 * never reaches the disk. The column order of a layout ties the steps together, since rows, the
 * CREATE statement and the INSERT placeholders all follow it. The first fault stops the run, and
 * its text travels up through the `error` parameters until BuildCatalogue wraps it in a Status.
 */
#include "store/catalogue_import.h"

#include <sqlite3.h>

#include <charconv>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <variant>
#include <vector>

#include "store/catalogue_columns.h"
#include "store/csv_reader.h"
#include "store/encoding.h"
#include "store/file_replace.h"
#include "store/shared_types.h"
#include "store/sqlite/statement.h"
#include "store/value_ranges.h"

namespace vexa {
namespace {

// Decides both the check and the stored form: integers are range-checked, GbkText is converted
// before it is stored, and Utf8Text is stored as it came but must still be convertible to GBK.
enum class Kind { Integer, GbkText, Utf8Text };

struct ColumnLayout {
  std::string name;
  Kind kind;
  // Inclusive bounds, looked at for integers only; text columns leave them at their defaults.
  long long min = LLONG_MIN;
  long long max = LLONG_MAX;
};

struct TableLayout {
  std::string name;
  std::vector<ColumnLayout> columns;
  // Applies to the column named ID, so it has no effect in a table without one.
  bool uniqueId = true;
  bool uniqueName = false;  // names that look-ups by name must find once
};

// The default bounds are those of int because LoadTable refuses anything wider before it looks at
// the column's own range.
ColumnLayout Int(std::string name, long long min = INT_MIN, long long max = INT_MAX) {
  return {std::move(name), Kind::Integer, min, max};
}

ColumnLayout Int(std::string name, ValueRange range) {
  return Int(std::move(name), range.Min, range.Max);
}

std::vector<TableLayout> CatalogueTables() {
  namespace col = catalogue_columns;
  std::vector<TableLayout> tables;
  for (int part = 0; part < kPartCount; ++part) {
    // The loop stays within the range EquipTable accepts, so the name is never built from a null
    // pointer.
    TableLayout t{col::EquipTable(part), {}};
    // Both ends are allowed: 0 and 299 pass, 300 is refused.
    t.columns.push_back(Int(col::kId, 0, 299));
    t.columns.push_back({col::kName, Kind::Utf8Text});
    t.columns.push_back(Int(col::kRareLevel, 1, 7));
    t.columns.push_back(Int(col::kSlotNum, 0, 3));
    // The same bounds as the ID of SkillRank below; widening one calls for widening the other.
    for (const char* id : col::kEquipSkillIds) t.columns.push_back(Int(id, 0, 149));
    for (const char* points : col::kEquipSkillPoints)
      t.columns.push_back(Int(points, kPointsRange));
    t.columns.push_back(Int(col::kOriginDef, kDefenceRange));
    t.columns.push_back(Int(col::kFinalDef, kDefenceRange));
    for (const char* res : col::kResistances) t.columns.push_back(Int(res, kResistanceRange));
    // Only the lower bound is given, as for the ID of Material, so the upper one stays INT_MAX.
    for (const char* id : col::kMaterialIds) t.columns.push_back(Int(id, 0));
    for (const char* count : col::kMaterialNums) {
      t.columns.push_back(Int(count, kMaterialCountRange));
    }
    t.columns.push_back(Int(col::kOccupatant, 0, 2));
    t.columns.push_back(Int(col::kUseSex, 0, 2));
    tables.push_back(std::move(t));
  }
  // The two flags at the end are uniqueId and uniqueName: Skill has no ID column, and its rows are
  // looked up by name, so a repeated name is refused instead.
  tables.push_back({col::kSkillTable,
                    {{col::kName, Kind::GbkText},
                     Int(col::kSkillRankId, 0, 149),
                     Int(col::kSkillRankPoint, kPointsRange),
                     {col::kKeyWord, Kind::GbkText}},
                    false,
                    true});
  tables.push_back(
      {col::kSkillRankTable,
       {Int(col::kId, 0, 149), {col::kName, Kind::GbkText}, {col::kKeyWord, Kind::GbkText}}});
  tables.push_back({col::kDecoTable,
                    {Int(col::kId, 0, 229),
                     {col::kName, Kind::GbkText},
                     Int(col::kSlotNum, 1, 3),
                     Int(col::kDecoSkillIds[0], 0, 149),
                     Int(col::kDecoSkillPoints[0], kPointsRange),
                     Int(col::kDecoSkillIds[1], 0, 149),
                     Int(col::kDecoSkillPoints[1], kPointsRange)}});
  tables.push_back({col::kDefStoneLevelTable, {Int(col::kId, 0), {col::kName, Kind::GbkText}}});
  tables.push_back({col::kMaterialTable, {Int(col::kId, 0), {col::kName, Kind::GbkText}}});
  return tables;
}

using Value = sqlite::Value;

struct LoadedTable {
  // Not owned. It points into the table list of WriteCatalogue, which must outlive this object.
  const TableLayout* layout;
  std::vector<std::vector<Value>> rows;  // values in layout column order
};

// The whole text has to be the number: "12" and "-3" pass, while "", " 12", "+12" and "12a" fail,
// as does a number too large for long long.
bool ParseInteger(const std::string& text, long long& value) {
  if (text.empty()) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end;
}

// Turns the header into a map from CSV field to layout column, then uses that map to place and
// check the cells of each later record. On failure `out` may already hold some rows, so the caller
// must drop it.
bool LoadTable(const std::filesystem::path& dir, const TableLayout& layout, LoadedTable& out,
               std::string& error) {
  const std::filesystem::path file = dir / (layout.name + ".csv");
  const std::string where = file.string();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = where + ": cannot read the file";
    return false;
  }
  // Read in binary and as a whole, so that line breaks reach ParseCsv unchanged and its line
  // numbers fit the file.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = where + ": cannot read the file";
    return false;
  }
  // A byte order mark left in place would become part of the first column name, and the header
  // would be refused as unknown.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  Result<std::vector<CsvRecord>> parsed = ParseCsv(text);
  if (!parsed.IsOk()) {
    // The parser's message starts with the line number, so joining it with a colon gives the form
    // "Skill.csv:3: field 2: ...", in line with the other messages.
    error = where + ":" + parsed.Message();
    return false;
  }
  std::vector<CsvRecord> records = std::move(parsed).Value();
  if (records.empty()) {
    error = where + ":1: the header row is missing";
    return false;
  }
  out.layout = &layout;
  std::vector<int> columnOfField;  // for each CSV field, the column it fills
  std::set<long long> ids;
  std::set<std::string> names;
  for (CsvRecord& record : records) {
    const std::string at = where + ":" + std::to_string(record.Line);
    // The first record is recognised by its address, which works because the loop runs by
    // reference and the vector does not change meanwhile.
    if (&record == &records.front()) {
      std::vector<bool> seen(layout.columns.size(), false);
      for (const std::string& name : record.Fields) {
        int found = -1;
        // Columns may come in any order. A Deco header that starts "Name,ID" makes columnOfField
        // start 1, 0, and the cells still land in layout order.
        for (size_t c = 0; c < layout.columns.size(); ++c) {
          if (layout.columns[c].name == name) found = static_cast<int>(c);
        }
        if (found < 0) {
          error = at + ": column \"" + name + "\": unknown column for table " + layout.name;
          return false;
        }
        if (seen[found]) {
          error = at + ": column \"" + name + "\": named twice";
          return false;
        }
        seen[found] = true;
        columnOfField.push_back(found);
      }
      // With unknown and repeated names already refused, this last check makes the header an exact
      // rearrangement of the layout, so no cell of a later row stays unset.
      for (size_t c = 0; c < layout.columns.size(); ++c) {
        if (!seen[c]) {
          error = at + ": column \"" + layout.columns[c].name + "\": missing from the header";
          return false;
        }
      }
      continue;
    }
    std::vector<std::string>& fields = record.Fields;
    // ParseCsv delivers an empty line as one empty field. It has to be skipped before the count
    // below, which would refuse it, since each table has at least two columns.
    if (fields.size() == 1 && fields[0].empty()) continue;  // a blank line
    // The exact count also keeps columnOfField[f] in range below.
    if (fields.size() != columnOfField.size()) {
      error = at + ": expected " + std::to_string(columnOfField.size()) + " fields, found " +
              std::to_string(fields.size());
      return false;
    }
    std::vector<Value> row(layout.columns.size());
    for (size_t f = 0; f < fields.size(); ++f) {
      const ColumnLayout& column = layout.columns[columnOfField[f]];
      const std::string columnAt = at + ": column \"" + column.name + "\": ";
      if (column.kind == Kind::Integer) {
        long long value = 0;
        // Numbers beyond int are refused here too: 3000000000 fits the long long but gets this
        // message, not the one about the column's range.
        if (!ParseInteger(fields[f], value) || value < INT_MIN || value > INT_MAX) {
          error = columnAt + "\"" + fields[f] + "\" is not an integer";
          return false;
        }
        if (value < column.min || value > column.max) {
          error = columnAt + std::to_string(value) + " is outside " + std::to_string(column.min) +
                  ".." + std::to_string(column.max);
          return false;
        }
        // Compared as numbers, so "7" and "007" are the same ID.
        if (column.name == catalogue_columns::kId && layout.uniqueId && !ids.insert(value).second) {
          error = columnAt + "ID " + std::to_string(value) + " appears twice";
          return false;
        }
        row[columnOfField[f]] = value;
      } else if (column.kind == Kind::GbkText) {
        std::string gbk;
        if (!TryUtf8ToLocal(fields[f], gbk)) {
          error = columnAt + "\"" + fields[f] + "\" cannot be written in GBK";
          return false;
        }
        // Compared after conversion, on the very bytes that are stored.
        if (column.name == catalogue_columns::kName && layout.uniqueName &&
            !names.insert(gbk).second) {
          error = columnAt + "\"" + fields[f] + "\" appears twice";
          return false;
        }
        row[columnOfField[f]] = gbk;
      } else {
        // The conversion serves only as a test; its result is dropped and the UTF-8 bytes are
        // stored.
        std::string unused;
        if (!TryUtf8ToLocal(fields[f], unused)) {
          error = columnAt + "\"" + fields[f] + "\" is not UTF-8 text that GBK can hold";
          return false;
        }
        row[columnOfField[f]] = fields[f];
      }
    }
    out.rows.push_back(std::move(row));
  }
  return true;
}

// Creates and fills all tables in one transaction. The file must not hold these tables yet,
// because CREATE TABLE fails on an existing one.
bool WriteDatabase(const std::string& path, const std::vector<LoadedTable>& tables,
                   std::string& error) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open(path.c_str(), &raw);
  // Wrapped before the result is checked, because sqlite3_open usually delivers a handle even when
  // it fails, and that handle holds the error text and still has to be closed.
  sqlite::Handle db(raw);
  // Reads the connection's latest error, so it has to be called before any further SQLite call on
  // it.
  auto fail = [&](const std::string& what) {
    error = path + ": " + what + ": " + (db ? sqlite3_errmsg(db.get()) : "cannot open");
    return false;
  };
  if (opened != SQLITE_OK) return fail("cannot open");
  // Declared after `db`, so it is destroyed first, while the connection is still open.
  sqlite::Transaction transaction(db.get());
  if (transaction.Began() != SQLITE_OK) return fail("begin");
  for (const LoadedTable& table : tables) {
    // SQL cannot take table or column names as parameters, so they are joined into the text. They
    // come from the layouts; the cells of the CSV are bound.
    std::string create = "CREATE TABLE " + table.layout->name + "(";
    std::string insert = "INSERT INTO " + table.layout->name + " VALUES(";
    for (size_t c = 0; c < table.layout->columns.size(); ++c) {
      const ColumnLayout& column = table.layout->columns[c];
      // DefStoneLevel gives "CREATE TABLE DefStoneLevel(ID INTEGER, Name TEXT)" and "INSERT INTO
      // DefStoneLevel VALUES(?,?)". The INSERT names no columns and relies on both texts having
      // the same order.
      create +=
          (c ? ", " : "") + column.name + (column.kind == Kind::Integer ? " INTEGER" : " TEXT");
      insert += c ? ",?" : "?";
    }
    create += ")";
    insert += ")";
    if (sqlite3_exec(db.get(), create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      return fail("create " + table.layout->name);
    }
    sqlite::Statement statement(db.get(), insert);
    if (statement.Prepared() != SQLITE_OK) return fail("prepare " + table.layout->name);
    for (const auto& row : table.rows) {
      // One statement serves all rows of the table; SQLite refuses new bindings on a statement
      // that has been stepped and not reset.
      statement.Reset();
      if (statement.BindAll(row) != SQLITE_OK || statement.Step() != SQLITE_DONE) {
        return fail("insert into " + table.layout->name);
      }
    }
  }
  if (transaction.Commit() != SQLITE_OK) return fail("commit");
  return true;
}

}  // namespace

namespace {

bool WriteCatalogue(const std::string& sourceDir, const std::string& outPath, std::string& error) {
  // Static, so the layout pointers kept in `loaded` stay valid.
  static const std::vector<TableLayout> kTables = CatalogueTables();
  std::vector<LoadedTable> loaded(kTables.size());
  for (size_t t = 0; t < kTables.size(); ++t) {
    if (!LoadTable(sourceDir, kTables[t], loaded[t], error)) return false;
  }
  // Written beside the target and moved over it only when complete and on the disk, so a
  // failed or cut-off build never leaves a half-written catalogue behind.
  const std::string target = ResolveLinks(outPath);
  // Done before this run has a temporary of its own, so that one cannot be swept up.
  RemoveLeftoverTemporaries(target);
  const Result<std::string> temporary = CreateTemporaryFor(target);
  if (!temporary.IsOk()) {
    error = temporary.Message();
    return false;
  }
  if (!WriteDatabase(*temporary, loaded, error)) {
    // The connection is closed by now. The error code keeps a failed removal from throwing, and
    // the reason already in `error` is kept.
    std::error_code ec;
    std::filesystem::remove(*temporary, ec);
    return false;
  }
  if (const Status committed = CommitReplacement(*temporary, target); !committed.IsOk()) {
    error = committed.Message();
    return false;
  }
  return true;
}

}  // namespace

Status BuildCatalogue(const std::string& sourceDir, const std::string& outPath) {
  std::string error;
  if (!WriteCatalogue(sourceDir, outPath, error)) return Status::Invalid(std::move(error));
  return Status::Ok();
}

}  // namespace vexa
