// CMatchDatabase: the one object that owns both database files for the whole run.
//
// test.db (the game catalogue, read only) and user.db (the player's charms, fixed and excluded
// armour and saved builds) lie in the program directory. Every other component reads and writes
// data only through the operations below, and reads the catalogue through the typed
// GameCatalogue that the constructor fills.
//
// The report rule, shared by every data operation: when a statement fails, the operation shows
// ErrorText of the connection that ran it through ShowError, runs none of its later statements
// and returns its failure value (1 unless stated otherwise; Status turns success into 0 and
// failure into 1). A change of user.db that takes more than one statement is one transaction:
// it is stored whole or not at all.
//
// Threads: one thread owns the object and runs every operation (the UI thread of the desktop
// program, the main thread of the command-line tool). Nothing else touches the database: the
// search worker works on inputs read before it starts, the share exchange on a request body made
// before it starts.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/catalogue.h"
#include "store/data_paths.h"
#include "store/query_result.h"
#include "store/shared_types.h"
#include "store/sqlite/statement.h"
#include "store/user_rows.h"

struct sqlite3;

namespace vexa {

struct ImportedCharm;

enum class Connection { Catalogue, UserData };

// A value bound to a statement parameter.
using SqlValue = sqlite::Value;

// The value a data operation returns: 0 on success, 1 after a reported failure.
constexpr int ReturnCode(bool succeeded) { return succeeded ? 0 : 1; }

class CMatchDatabase {
 public:
  // Opens the database files of `paths` (paths as the file system's bytes; the per-user folders
  // are made first when the paths ask for it): creates user.db when it is missing and makes sure of
  // its four tables (in one transaction, keeping every stored row), opens test.db read only (it is
  // never created) and reads the catalogue. A file that cannot be opened or is no database is
  // reported once, naming the file and the cause, and is left closed: reads of it then fail without
  // a further message, changes of it report that nothing was stored. Construction always completes.
  explicit CMatchDatabase(DataPaths paths);
  // All three files in `programDir`.
  explicit CMatchDatabase(const std::string& programDir);
  ~CMatchDatabase();
  CMatchDatabase(const CMatchDatabase&) = delete;
  CMatchDatabase& operator=(const CMatchDatabase&) = delete;

  // The directory holding the running executable, with a trailing '/'. The working directory
  // plays no part.
  static std::string ExecutableDir();

  // The files of this run.
  const DataPaths& Paths() const { return paths_; }

  // Whether the file of `conn` was opened and read as a database.
  bool IsOpen(Connection conn) const { return Handle(conn) != nullptr; }

  // How many operations have failed so far (failed opens included), reported or not. A
  // caller compares two readings to learn whether anything in between failed.
  int FailureCount() const { return failures_.load(); }

  // The catalogue, read once at construction; read only afterwards.
  const GameCatalogue& Catalogue() const { return catalogue_; }

  // Runs the statements of `sql` that return no rows; stops at the first that fails.
  // Returns SQLite's result code, 0 on success. Reports nothing itself.
  [[nodiscard]] int Execute(Connection conn, const std::string& sql);

  // Runs `sql` and appends the rows it delivers to `result` (also those delivered before a
  // failure). Returns SQLite's result code, 0 on success. Reports nothing itself.
  [[nodiscard]] int Query(Connection conn, const std::string& sql, CQueryResult& result);

  // Like Query, for a single statement whose '?' parameters take `params` in order. Every value
  // reaches SQL this way. `result` may be null for statements without rows.
  [[nodiscard]] int QueryBound(Connection conn, const std::string& sql,
                               const std::vector<SqlValue>& params, CQueryResult* result);

  // "sqlite3 exec:" followed by SQLite's message for the latest statement run on that
  // connection.
  std::string ErrorText(Connection conn) const;

  // Shows `text` in a message box with a single OK button (through the installed reporter).
  void ShowError(const std::string& text) const;

  // ---- Catalogue (test.db) ----
  // Results are appended to `result`; 0 on success, 1 after a reported failure.
  int GetEquipTable(int part, CQueryResult& result);
  int GetEquipById(int part, const std::string& idText, CQueryResult& result);
  // `keyword` is UTF-8 (armour names are stored in UTF-8); `rarityText` is "全部" or a rarity.
  int SearchEquip(const std::string& partLabel, const std::string& keyword,
                  const std::string& rarityText, CQueryResult& result);
  int GetAllSkills(CQueryResult& result);
  int GetSkillByName(const std::string& name, CQueryResult& result);
  // The Name of the first skill whose KeyWord starts with `letters`; empty when none or failed.
  std::string FindSkillNameByKeyWord(const std::string& letters);
  int GetAllSkillRanks(CQueryResult& result);
  std::string FindSkillRankNameByKeyWord(const std::string& letters);
  // For each (skill-system ID text, total text) appends the name of the skill that total
  // activates, if any. Names appended before a failure stay appended.
  int GetActiveSkills(const std::vector<std::pair<std::string, std::string>>& totals,
                      std::vector<std::string>& names);
  int GetAllDecos(CQueryResult& result);
  int GetAllDefStoneLevels(CQueryResult& result);
  int GetAllMaterials(CQueryResult& result);
  // The material's Name; "未知" when no row has that ID, "error" after a reported failure.
  std::string GetMaterialName(const std::string& idText);

  // ---- Charms (user.db) ----
  int GetAllDefStones(CQueryResult& result);
  int GetUsedDefStone(CQueryResult& result);
  // The same rows, typed (as far as they were delivered before a failure): every charm in row
  // order; the charm in use, none when no charm is marked.
  int ReadCharms(std::vector<StoredCharm>& charms);
  int ReadUsedCharm(std::optional<StoredCharm>& charm);
  int SetUsedDefStone(int id);
  int DeleteDefStone(int id);
  int AddDefStone(const std::string& name, const std::string& gradeName,
                  const std::string& slotText, const std::string& skill1Name,
                  const std::string& points1Text, const std::string& skill2Name,
                  const std::string& points2Text);
  // Stores the charms of a checked charm file (CheckCharmFile), all of them or none; a charm
  // marked in use becomes the charm in use only when no charm is in use yet.
  int AddDefStones(const std::vector<ImportedCharm>& charms);
  int UpdateDefStone(int id, const std::string& name, const std::string& gradeName,
                     const std::string& slotText, const std::string& skill1Name,
                     const std::string& points1Text, const std::string& skill2Name,
                     const std::string& points2Text);

  // ---- Fixed and excluded armour (user.db) ----
  int GetFixedList(CQueryResult& result);
  int GetExceptList(CQueryResult& result);
  // The same rows, typed, in row order (as far as they were delivered before a failure).
  int ReadFixedList(std::vector<ListedPiece>& pieces);
  int ReadExceptList(std::vector<ListedPiece>& pieces);
  // flags[part] = 1 when the fixed list holds a row for that part; parts after a failure stay 0.
  int GetFixedParts(std::array<int, kPartCount>& flags);
  // 1 when the piece is excluded, and also after a reported failure (the piece is then left
  // out of the search); 0 otherwise.
  int IsExcluded(int part, const std::string& idText);
  int AddToFixedList(int part, int id);
  int AddToExceptList(int part, int id);
  int DeleteFromFixedList(int part, int id);
  int DeleteFromExceptList(int part, int id);
  int ClearFixedList();
  int ClearExceptList();
  // Many pieces at once, all or none (one transaction): added as one by one (each taken off
  // the other list; a piece on the list already stays once), or deleted. `changed` (may be
  // null) is set to how many pieces were added, or deleted.
  int AddManyToFixedList(const std::vector<ListedPiece>& pieces, int* changed = nullptr);
  int AddManyToExceptList(const std::vector<ListedPiece>& pieces, int* changed = nullptr);
  int DeleteManyFromFixedList(const std::vector<ListedPiece>& pieces, int* changed = nullptr);
  int DeleteManyFromExceptList(const std::vector<ListedPiece>& pieces, int* changed = nullptr);

  // ---- Saved builds (user.db) ----
  int GetAllFavorMatches(CQueryResult& result);
  // The same rows, typed, in row order (as far as they were delivered before a failure).
  int ReadFavorMatches(std::vector<SavedBuildRow>& builds);
  int DeleteFavorMatch(int id);
  int AddFavorMatch(const std::string& name, const std::string& remark,
                    const std::array<std::string, kPartCount>& equipIds, const StoneSpec& stone,
                    int weaponSlotNum, int sex, int occupation, const DecoPlanEntries& plan);

  // ---- Searches kept (user.db) ----
  // Saved searches by name, in the order they were first saved.
  int ReadSavedSearches(std::vector<SavedSearchRow>& searches);
  // Keeps `request` under `name` (GBK), in place of what that name held.
  int SaveSearch(const std::string& name, const std::string& request);
  int DeleteSavedSearch(const std::string& name);
  // The last requests searched, newest first, each once.
  int ReadRecentSearches(std::vector<std::string>& requests);
  // Keeps `request` as the newest (an equal older one goes), then only the newest
  // kRecentSearches.
  int RecordRecentSearch(const std::string& request);
  static constexpr int kRecentSearches = 20;

 private:
  friend struct UserBackupAccess;  // the online backup of user.db (user_backup.h)

  using ConnectionHandle = sqlite::Handle;

  enum class OpenMode { ReadOnly, CreateIfMissing };

  sqlite3* Handle(Connection conn) const;
  // Why an opened test.db cannot serve as the catalogue (damaged, or without any of its
  // tables); empty when it can.
  static std::string CatalogueFault(sqlite3* db);
  // Opens `path` and reads its schema; after a failure reports it and returns null.
  ConnectionHandle Open(const std::string& path, OpenMode mode);
  // Brings user.db to this release's schema version (user_schema.h); a file of a newer release
  // is reported and left closed, unchanged.
  void CreateUserDatabase();
  // Puts in place the config.ini of a restore that was cut off after user.db was restored
  // (store/pending_config.h).
  void FinishRestore();
  // Removes a journal of user.db that a kill left before it held anything.
  void ClearStaleJournal();
  // A transaction on user.db (BEGIN IMMEDIATE): a change of several statements is stored whole
  // or, when the transaction goes without a commit, not at all. Check Began and Commit with
  // Checked.
  sqlite::Transaction BeginChange();

  // The report rule for a result code of `conn`: true for SQLITE_OK; otherwise counts the
  // failure, reports ErrorText(conn) (or, without a connection, what FailWithoutConnection
  // says for a `change`) and returns false.
  [[nodiscard]] bool Checked(Connection conn, int rc, bool change);
  // Runs one statement through Query or QueryBound under the report rule.
  [[nodiscard]] bool Run(Connection conn, const std::string& sql, CQueryResult* result);
  [[nodiscard]] bool RunBound(Connection conn, const std::string& sql,
                              const std::vector<SqlValue>& params, CQueryResult* result);
  // The report rule for a file left closed after a failed open: counts the failure, reports
  // it only for a `change`, returns false.
  [[nodiscard]] bool FailWithoutConnection(bool change);

  // The DefStone values of a charm in column order, from Name to SkillRankPoint2, with its
  // grade and skill-system names resolved on the catalogue. Returns false after a reported
  // failure, or after saying why a charm that breaks the rules (CheckCharm) is refused.
  [[nodiscard]] bool CharmValues(const std::string& name, const std::string& gradeName,
                                 const std::string& slotText, const std::string& skill1Name,
                                 const std::string& points1Text, const std::string& skill2Name,
                                 const std::string& points2Text, std::vector<SqlValue>& values);
  int AddToList(const char* listTable, const char* otherTable, int part, int id);
  // Runs `change` for each piece in one transaction; `changed` is how much the list's row count
  // moved.
  int ChangeListCounted(const char* listTable, const std::vector<ListedPiece>& pieces,
                        const std::function<bool(const ListedPiece&)>& change, int* changed);
  int AddManyToList(const char* listTable, const char* otherTable,
                    const std::vector<ListedPiece>& pieces, int* changed);
  int DeleteManyFromList(const char* listTable, const std::vector<ListedPiece>& pieces,
                         int* changed);

  DataPaths paths_;
  ConnectionHandle catalogueFile_;
  ConnectionHandle userData_;
  GameCatalogue catalogue_;
  std::atomic<int> failures_{0};
};

}  // namespace vexa
