// Restores and backups killed (SIGKILL) at moments spread over a whole run, and the next
// command after each: user.db and config.ini are then both the old ones or both the new ones,
// and no journal or temporary file stays beside them.
//
// Each run is a child process: it opens the data as the program does and restores (or backs
// up); the parent kills it after a delay from 0 to 1.3 times what a whole run takes, then
// runs the next command itself and looks at the files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/match_database.h"
#include "test_support.h"
#include "transfer/user_backup.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::MessageRecorder;
using test::SelectRows;
using test::TempDir;

constexpr int kKills = 80;

// user.db's rows and config.ini, as one text.
std::string Pair(const std::string& dir) {
  std::string state;
  for (const char* table : {"DefStone", "FixedList", "ExceptList", "FavorMatch"}) {
    for (const std::string& row :
         SelectRows(dir + "user.db", std::string("select * from ") + table)) {
      state += std::string(table) + ":" + row + "\n";
    }
  }
  return state + "config.ini:" + test::ReadFileBytes(dir + "config.ini");
}

// Files in `dir` other than `expected`: journals and temporaries left behind.
std::vector<std::string> Strays(const std::string& dir, const std::vector<std::string>& expected) {
  std::vector<std::string> strays;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
      strays.push_back(name);
    }
  }
  return strays;
}

// What a child does with the data in a folder.
using Work = std::function<void(CMatchDatabase&, const std::string& dir)>;

// Runs `work` on the data in `dir` in a child process and kills it after `delay` (never, when
// negative), in microseconds. True when the kill came before the child ended.
bool RunAndKill(const std::string& dir, const Work& work, long long delayUs) {
  const pid_t child = fork();
  if (child == 0) {
    {
      MessageRecorder quiet;
      CMatchDatabase db(dir);
      work(db, dir);
    }
    _exit(0);
  }
  if (delayUs >= 0) {
    usleep(static_cast<useconds_t>(delayUs));
    kill(child, SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status);
}

long long NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

class BackupKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::CatalogueBuilder builder(template_.path());
    builder.AddSystem(1, "攻击", "gj").AddSkill("攻击强化", 1, 10, "gjqh").AddGrade(1, "兵士护石");
    MessageRecorder quiet;
    // The backup: a few thousand saved builds, so that a restore takes long enough to be
    // killed in its middle, and its own config.ini.
    {
      TempDir source;
      fs::copy_file(template_.path() + "test.db", source.path() + "test.db");
      {
        CMatchDatabase db(source.path());
        ASSERT_EQ(db.AddDefStone("新", "兵士护石", "2", "攻击", "4", "无", "0"), 0);
      }
      test::RunSql(source.path() + "user.db",
                   "with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                   "3000) insert into FavorMatch(Name, Remark, HeadEquipID, DecoProposal) "
                   "select 'build ' || i, printf('%.300c', 'r'), i, '1*1;' from n");
      test::WriteFileBytes(source.path() + "config.ini", "[Config]\r\nShareServicePort=2\r\n");
      CMatchDatabase db(source.path());
      ASSERT_TRUE(WriteBackup(db, template_.path() + "backup.vexa").Done);
      new_ = Pair(source.path());
    }
    // The data it replaces.
    {
      CMatchDatabase db(template_.path());
      ASSERT_EQ(db.AddDefStone("旧", "兵士护石", "1", "攻击", "3", "无", "0"), 0);
      ASSERT_EQ(db.AddToFixedList(0, 5), 0);
    }
    test::WriteFileBytes(template_.path() + "config.ini", "[Config]\r\nShareServicePort=1\r\n");
    old_ = Pair(template_.path());
    ASSERT_NE(old_, new_);
  }

  std::string Prepare(TempDir& dir) {
    for (const char* name : kFiles) fs::copy_file(template_.path() + name, dir.path() + name);
    return dir.path();
  }

  // How long a whole run of `work` takes, from the fork to its end: the longest of three, so
  // that the later kills of a loop come after the run's end even on a busy machine.
  // (<chrono> has a literal GBK cannot hold.)
  long long Measure(const Work& work) {
    long long longest = 0;
    for (int run = 0; run < 3; ++run) {
      TempDir dir;
      const std::string path = Prepare(dir);
      const long long start = NowUs();
      RunAndKill(path, work, -1);
      longest = std::max(longest, NowUs() - start);
    }
    return longest;
  }

  static constexpr const char* kFiles[] = {"test.db", "user.db", "config.ini", "backup.vexa"};
  TempDir template_;
  std::string old_, new_;
};

TEST_F(BackupKillTest, ARestoreKilledAnywhereLeavesBothFilesOldOrBothNew) {
  const Work restore = [](CMatchDatabase& db, const std::string& dir) {
    (void)RestoreBackup(db, dir + "backup.vexa");
  };
  const auto whole = Measure(restore);
  int killed = 0, oldPairs = 0, newPairs = 0, mixed = 0, strays = 0;
  for (int i = 0; i < kKills; ++i) {
    TempDir dir;
    const std::string path = Prepare(dir);
    if (RunAndKill(path, restore, whole * 13 / 10 * i / kKills)) ++killed;
    {
      MessageRecorder recorder;
      CMatchDatabase next(path);  // the next command
      EXPECT_TRUE(recorder.messages().empty()) << "kill " << i;
    }
    const std::string now = Pair(path);
    if (now == old_) {
      ++oldPairs;
    } else if (now == new_) {
      ++newPairs;
    } else {
      ++mixed;
      ADD_FAILURE() << "kill " << i << " left a mixed pair";
    }
    const std::vector<std::string> left =
        Strays(path, {"test.db", "user.db", "config.ini", "backup.vexa"});
    strays += static_cast<int>(left.size());
    EXPECT_TRUE(left.empty()) << "kill " << i << " left " << left.front();
  }
  std::printf(
      "restore (%lld us): %d runs, %d killed; %d old pairs, %d new, %d mixed; %d stray "
      "files after the next command\n",
      whole, kKills, killed, oldPairs, newPairs, mixed, strays);
  EXPECT_GT(oldPairs, 0);
  EXPECT_GT(newPairs, 0);
}

TEST_F(BackupKillTest, ABackupKilledAnywhereLeavesNothingOnceTheNextOneRan) {
  const Work backup = [](CMatchDatabase& db, const std::string& dir) {
    (void)WriteBackup(db, dir + "out.vexa");
  };
  const auto whole = Measure(backup);
  int killed = 0, leftByKills = 0, strays = 0;
  for (int i = 0; i < kKills; ++i) {
    TempDir dir;
    const std::string path = Prepare(dir);
    if (RunAndKill(path, backup, whole * 13 / 10 * i / kKills)) ++killed;
    const std::vector<std::string> files = {"test.db", "user.db", "config.ini", "backup.vexa",
                                            "out.vexa"};
    leftByKills += static_cast<int>(Strays(path, files).size());
    MessageRecorder recorder;
    CMatchDatabase next(path);
    const BackupOutcome again = WriteBackup(next, path + "out.vexa");
    ASSERT_TRUE(again.Done) << again.Message;
    const std::vector<std::string> left = Strays(path, files);
    strays += static_cast<int>(left.size());
    EXPECT_TRUE(left.empty()) << "kill " << i << " left " << left.front();
    EXPECT_TRUE(RestoreBackup(next, path + "out.vexa").Done) << "kill " << i;
    EXPECT_TRUE(recorder.messages().empty()) << "kill " << i;
  }
  std::printf(
      "backup (%lld us): %d runs, %d killed; %d files left by the kills, %d after the "
      "next backup\n",
      whole, kKills, killed, leftByKills, strays);
  EXPECT_GT(killed, 0);
}

// What a restore killed between its two files leaves (user.db restored with config.ini's text
// recorded, config.ini old, a temporary beside it) the next start completes.
TEST_F(BackupKillTest, TheNextStartFinishesConfigOfACutOffRestore) {
  TempDir dir;
  const std::string path = Prepare(dir);
  test::RunSql(path + "user.db", "insert into PendingConfig values('[Config]\r\nNew=1\r\n')");
  test::WriteFileBytes(path + "config.ini.partial-4242-0", "[Config]\r\nNew=");
  MessageRecorder recorder;
  { CMatchDatabase next(path); }
  EXPECT_EQ(test::ReadFileBytes(path + "config.ini"), "[Config]\r\nNew=1\r\n");
  EXPECT_EQ(SelectRows(path + "user.db", "select count(*) from PendingConfig"),
            std::vector<std::string>{"0"});
  EXPECT_TRUE(Strays(path, {"test.db", "user.db", "config.ini", "backup.vexa"}).empty());
  EXPECT_TRUE(recorder.messages().empty());
}

}  // namespace
}  // namespace vexa
