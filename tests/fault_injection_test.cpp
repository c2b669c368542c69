// Every change of user.db, cut off at each of its writes as a kill or a vanished disk would
// cut it: the next start finds the old state or the new one, never one in between.
//
// A VFS shim in front of SQLite's own lets the first `n` writes through; from then on every
// write, truncation, flush and deletion fails, as if the process had died there. The state is
// then read by a fresh connection, which rolls back what a hot journal records, as the next
// start of the program does.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/gbk_literals.h"
#include "store/match_database.h"
#include "test_support.h"

namespace vexa {
namespace {

using test::CatalogueBuilder;
using test::MessageRecorder;
using test::SelectRows;
using test::TempDir;

// ---- The shim ----

long long gWritesLeft = -1;  // -1: no fault; otherwise writes still allowed
long long gWritesSeen = 0;
// The VFS that was SQLite's default when FaultyVfs was constructed. The shim functions forward to
// it, so it must be set before the shim is registered.
sqlite3_vfs* gReal = nullptr;

// Spends one allowed write per call and tells whether the write must fail. With gWritesLeft at 2,
// two calls return false and leave 0; the third and later ones return true. The counter stops at
// 0, because one step further down it would be -1, which means no fault.
bool Dead() {
  if (gWritesLeft < 0) return false;
  if (gWritesLeft == 0) return true;
  --gWritesLeft;
  return false;
}

// SQLite sees only a sqlite3_file pointer, and the shim casts it back to this struct. That works
// only while `base` is the first member.
struct FaultyFile {
  sqlite3_file base;
  sqlite3_file* real;  // allocated right after this struct
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<FaultyFile*>(file)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
// The only call that uses up the allowance, so the n of a cut counts writes and nothing else.
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  ++gWritesSeen;
  if (Dead()) return SQLITE_IOERR_WRITE;
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
// Looks at the counter without going through Dead(), so a truncation costs no write. It fails as
// soon as the last allowed write is spent, even if no write has been refused yet; Sync and Delete
// follow the same rule.
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (gWritesLeft == 0) return SQLITE_IOERR_TRUNCATE;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  if (gWritesLeft == 0) return SQLITE_IOERR_FSYNC;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
// Locks are taken and released even after the cut. A dead process holds no locks, and the
// connection that reads the state afterwards must not be kept out by one.
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}

// Version 1: no shared memory and no memory mapping, so every write goes through Write.
const sqlite3_io_methods kFaultyMethods = {1,
                                           &Close,
                                           &Read,
                                           &Write,
                                           &Truncate,
                                           &Sync,
                                           &FileSize,
                                           &Lock,
                                           &Unlock,
                                           &CheckReservedLock,
                                           &FileControl,
                                           &SectorSize,
                                           &DeviceCharacteristics,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr};

// SQLite hands over a block of szOsFile bytes: FaultyFile comes first and the real VFS's own file
// structure directly behind it. On failure pMethods must be null, since SQLite calls xClose on a
// handle whose pMethods is set. Opening is not counted as a write and still works after the cut.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* faulty = reinterpret_cast<FaultyFile*>(file);
  faulty->real = reinterpret_cast<sqlite3_file*>(faulty + 1);
  const int rc = gReal->xOpen(gReal, name, faulty->real, flags, outFlags);
  faulty->base.pMethods = rc == SQLITE_OK ? &kFaultyMethods : nullptr;
  return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  if (gWritesLeft == 0) return SQLITE_IOERR_DELETE;  // a dead process deletes nothing
  return gReal->xDelete(gReal, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return gReal->xAccess(gReal, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return gReal->xFullPathname(gReal, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return gReal->xDlOpen(gReal, name); }
void DlError(sqlite3_vfs*, int size, char* out) { gReal->xDlError(gReal, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return gReal->xDlSym(gReal, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) { gReal->xDlClose(gReal, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return gReal->xRandomness(gReal, size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return gReal->xSleep(gReal, microseconds); }
int CurrentTime(sqlite3_vfs*, double* out) { return gReal->xCurrentTime(gReal, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) {
  return gReal->xGetLastError(gReal, size, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return gReal->xCurrentTimeInt64(gReal, out);
}

// Makes the shim the default VFS for the life of the object.
class FaultyVfs {
 public:
  // The real VFS must be looked up before the shim is registered as default. The other way round
  // the lookup would find the shim, and each forwarded call would call itself without end.
  FaultyVfs() {
    gReal = sqlite3_vfs_find(nullptr);
    // Structure version 2 ends with xCurrentTimeInt64, so the three system-call entries of version
    // 3 stay null. The file size covers both structures: if FaultyFile takes 16 bytes and the real
    // file 120, SQLite must allocate 136 per handle.
    vfs_ = {2,
            static_cast<int>(sizeof(FaultyFile)) + gReal->szOsFile,
            gReal->mxPathname,
            nullptr,
            "vexa-faulty",
            nullptr,
            &Open,
            &Delete,
            &Access,
            &FullPathname,
            &DlOpen,
            &DlError,
            &DlSym,
            &DlClose,
            &Randomness,
            &Sleep,
            &CurrentTime,
            &GetLastError,
            &CurrentTimeInt64,
            nullptr,
            nullptr,
            nullptr};
    // The 1 makes it the default, which reaches connections that are opened without naming a VFS.
    sqlite3_vfs_register(&vfs_, 1);
  }
  // Connections opened through the shim must be closed by now, as they still point to vfs_.
  // Resetting the counter keeps a cut from leaking into the next round.
  ~FaultyVfs() {
    sqlite3_vfs_unregister(&vfs_);
    gWritesLeft = -1;
  }

 private:
  // SQLite keeps a pointer to this structure while it is registered and links it into its own
  // list, so it has to stay at the same address until the destructor runs.
  sqlite3_vfs vfs_{};
};

// ---- The operations ----

std::string State(const std::string& user) {
  // The whole contents as one string, so that two states can be compared with ==. A change in a
  // table that is not listed here goes unnoticed.
  std::string state;
  for (const char* table : {"DefStone", "FixedList", "ExceptList", "FavorMatch"}) {
    state += table;
    state += ":";
    // A cut can leave a file in which a table was never created, so its presence is checked before
    // its rows are read. count(*) yields one row in either case, which makes [0] valid.
    if (SelectRows(user, std::string("select count(*) from sqlite_master where name='") + table +
                             "'")[0] == "0") {
      state += "<no table>;";
      continue;
    }
    // Without a fixed order, equal tables could give different strings.
    for (const std::string& row :
         SelectRows(user, std::string("select * from ") + table + " order by rowid")) {
      state += row + ";";
    }
  }
  return state;
}

// `run` returns 0 on success. That is required of the uncut run only; under a cut the result is
// ignored.
struct Operation {
  const char* name;
  std::function<int(CMatchDatabase&)> run;
};

// The operations count on what Prepare stores: charms 1 and 2 with 1 in use, piece (0, 5) fixed,
// (1, 7) excluded, and saved build 1. Each must change what State reports, or CutAtEveryWrite
// stops at its comparison of before and after. That is why the charm chosen is 2.
const std::vector<Operation>& Operations() {
  static const std::vector<Operation> kOperations = {
      {"add a charm",
       [](CMatchDatabase& db) {
         return db.AddDefStone("新", "王者护石", "2", "攻击", "4", "无", "0");
       }},
      {"change a charm",
       [](CMatchDatabase& db) {
         return db.UpdateDefStone(2, "改", "王者护石", "3", "防御", "5", "攻击", "1");
       }},
      {"delete a charm", [](CMatchDatabase& db) { return db.DeleteDefStone(1); }},
      {"choose the charm in use", [](CMatchDatabase& db) { return db.SetUsedDefStone(2); }},
      {"fix an excluded piece", [](CMatchDatabase& db) { return db.AddToFixedList(1, 7); }},
      {"exclude a fixed piece", [](CMatchDatabase& db) { return db.AddToExceptList(0, 5); }},
      {"drop a fixed piece", [](CMatchDatabase& db) { return db.DeleteFromFixedList(0, 5); }},
      {"drop an excluded piece", [](CMatchDatabase& db) { return db.DeleteFromExceptList(1, 7); }},
      {"clear the fixed list", [](CMatchDatabase& db) { return db.ClearFixedList(); }},
      {"clear the excluded list", [](CMatchDatabase& db) { return db.ClearExceptList(); }},
      {"save a build",
       [](CMatchDatabase& db) {
         StoneSpec stone;
         stone.StoneLevel = "王者护石";
         stone.SlotNum = 2;
         return db.AddFavorMatch("收藏", "备注", {"1", "2", "3", "4", "5"}, stone, 2, 1, 0,
                                 {{3, 2}, {1005, 1}});
       }},
      {"delete a saved build", [](CMatchDatabase& db) { return db.DeleteFavorMatch(1); }},
  };
  return kOperations;
}

class FaultInjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CatalogueBuilder builder(catalogue_.path());
    builder.AddSystem(1, "攻击", "gj").AddSystem(2, "防御", "fy").AddGrade(1, "王者护石");
    builder.AddSkill("攻击强化", 1, 10, "gjqh").AddSkill("防御强化", 2, 10, "fyqh");
  }

  // A data folder with the catalogue and a user.db holding a little of everything.
  std::string Prepare(TempDir& dir, bool withUserData) {
    // Each run gets its own copy, so nothing that an earlier cut left behind can affect it.
    std::filesystem::copy_file(catalogue_.path() + "test.db", dir.path() + "test.db");
    if (!withUserData) return dir.path();
    MessageRecorder quiet;
    // Callers create the shim only after this returns, so these writes are not counted, and the
    // connection is closed before the cut run starts.
    CMatchDatabase db(dir.path());
    EXPECT_EQ(db.AddDefStone("甲", "王者护石", "1", "攻击", "3", "无", "0"), 0);
    EXPECT_EQ(db.AddDefStone("乙", "王者护石", "2", "防御", "2", "无", "0"), 0);
    EXPECT_EQ(db.SetUsedDefStone(1), 0);
    EXPECT_EQ(db.AddToFixedList(0, 5), 0);
    EXPECT_EQ(db.AddToExceptList(1, 7), 0);
    StoneSpec stone;
    EXPECT_EQ(db.AddFavorMatch("旧", "", {"1", "1", "1", "1", "1"}, stone, 0, 1, 0, {}), 0);
    EXPECT_TRUE(quiet.messages().empty());
    return dir.path();
  }

  TempDir catalogue_;
};

// Because before and after differ, a cut counts as old or new but not both: oldStates + newStates
// equals survived.
struct Figures {
  int faults = 0;
  int survived = 0;  // the state afterwards was the old or the new one
  int oldStates = 0;
  int newStates = 0;
};

// Runs `op` with the n-th write failing for n = 0, 1, ... until it runs through without
// reaching the fault; checks each outcome against the states before and after.
void CutAtEveryWrite(const std::function<std::string(TempDir&)>& prepare,
                     const std::function<int(CMatchDatabase&)>& op, const char* name,
                     Figures& figures) {
  std::string before, after;
  {
    TempDir dir;
    const std::string path = prepare(dir);
    before = std::filesystem::exists(path + "user.db") ? State(path + "user.db") : "<no file>";
    MessageRecorder quiet;
    CMatchDatabase db(path);
    ASSERT_EQ(op(db), 0) << name;
    after = State(path + "user.db");
  }
  // If the operation changed nothing, "old or new" would hold trivially and the cuts would prove
  // nothing.
  ASSERT_NE(before, after) << name;
  // For a run of 3 writes, n = 0, 1 and 2 each refuse a write. With n = 3 all writes pass but the
  // counter ends at 0, so later flushes, truncations and deletions fail; this counts as a cut too.
  // With n = 4 one write is left over and the loop ends.
  for (long long n = 0;; ++n) {
    TempDir dir;
    const std::string path = prepare(dir);
    bool reached = false;
    {
      MessageRecorder quiet;
      // Declared before the database so that it is destroyed after it, and enclosed in a block so
      // that it is gone before State reads the file.
      FaultyVfs vfs;
      gWritesSeen = 0;
      gWritesLeft = n;
      {
        CMatchDatabase db(path);
        op(db);
      }  // closed while still "dead": nothing is cleaned up
      // Must be read inside the block, since ~FaultyVfs sets the counter back to -1.
      reached = gWritesLeft == 0;
    }
    const std::string now = State(path + "user.db");  // a fresh start, with a sound VFS
    if (!reached) {
      EXPECT_EQ(now, after) << name << ": ran through with " << n << " writes allowed";
      break;
    }
    ++figures.faults;
    if (now == before || now == after) ++figures.survived;
    if (now == before) ++figures.oldStates;
    if (now == after) ++figures.newStates;
    EXPECT_TRUE(now == before || now == after)
        << name << ", cut after " << n << " writes:\n  before " << before << "\n  after  " << after
        << "\n  found  " << now;
    // Keeps the loop finite should the number of writes grow with n. The assertion leaves only
    // this function; the test goes on with the next operation.
    ASSERT_LT(n, 200) << name;
  }
}

TEST_F(FaultInjectionTest, EveryUserDataChangeIsStoredWholeOrNotAtAll) {
  Figures figures;
  for (const Operation& op : Operations()) {
    CutAtEveryWrite([this](TempDir& dir) { return Prepare(dir, true); }, op.run, op.name, figures);
  }
  std::printf("user-data changes: %d cuts, %d left the old or the new state (%d old, %d new)\n",
              figures.faults, figures.survived, figures.oldStates, figures.newStates);
  EXPECT_EQ(figures.survived, figures.faults);
  // Shows that the writes really pass through the shim. If they bypassed it, n = 0 would still
  // count as reached and n = 1 would not, giving one cut per operation: 12 for the 12 operations,
  // which is not greater.
  EXPECT_GT(figures.faults, static_cast<int>(Operations().size()));
}

// The first start creates user.db; cut anywhere, the next start has all its tables.
TEST_F(FaultInjectionTest, FirstStartCutAnywhereHealsAtTheNextStart) {
  int cuts = 0;
  for (long long n = 0;; ++n) {
    TempDir dir;
    const std::string path = Prepare(dir, false);
    bool reached = false;
    {
      MessageRecorder quiet;
      FaultyVfs vfs;
      gWritesLeft = n;
      { CMatchDatabase db(path); }
      reached = gWritesLeft == 0;
    }
    MessageRecorder recorder;
    { CMatchDatabase db(path); }
    EXPECT_TRUE(recorder.messages().empty()) << "cut after " << n << " writes";
    EXPECT_EQ(SelectRows(path + "user.db",
                         "select name from sqlite_master where type='table' order by name"),
              (std::vector<std::string>{"DefStone", "ExceptList", "FavorMatch", "FixedList",
                                        "PendingConfig", "RecentSearch", "SavedSearch"}))
        << "cut after " << n << " writes";
    if (!reached) break;
    ++cuts;
    ASSERT_LT(n, 200);
  }
  std::printf("first start: %d cuts, each healed at the next start\n", cuts);
  EXPECT_GT(cuts, 0);
}

}  // namespace
}  // namespace vexa
