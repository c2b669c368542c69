// Shared fixtures for the tests: temporary directories, a recorder for reported messages and a
// builder for small catalogues in the exact test.db format.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "store/report.h"

struct sqlite3;

namespace vexa::test {

// A fresh directory below the system's temporary directory, removed with its content.
class TempDir {
 public:
  explicit TempDir(const std::string& leaf = "");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The directory path with a trailing '/'.
  const std::string& path() const { return path_; }

 private:
  std::string root_;
  std::string path_;
};

// Records every reported message for the lifetime of the object (GBK texts, as reported).
class MessageRecorder {
 public:
  MessageRecorder();
  ~MessageRecorder();
  const std::vector<std::string>& messages() const { return *messages_; }
  // Every message with its caption and kind.
  const std::vector<Message>& shown() const { return *full_; }
  void clear() {
    messages_->clear();
    full_->clear();
  }
  // How questions are answered from now on (No until set).
  void AnswerQuestions(bool yes) { *answer_ = yes; }

 private:
  std::shared_ptr<std::vector<std::string>> messages_;
  std::shared_ptr<std::vector<Message>> full_;
  std::shared_ptr<bool> answer_;
  ReportFunction previous_;
};

// A whole file's bytes (empty when it cannot be read), and a file written whole.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Runs SQL on a database file directly, outside the system; fails the test on error.
void RunSql(const std::string& dbPath, const std::string& sql);
// The rows of a query as "a|b|c" texts, straight from SQLite.
std::vector<std::string> SelectRows(const std::string& dbPath, const std::string& sql);

using Points = std::vector<std::pair<int, int>>;  // (skill system, points), at most five

// Builds a catalogue with every table and column of test.db in `dir`.
class CatalogueBuilder {
 public:
  explicit CatalogueBuilder(const std::string& dir);
  ~CatalogueBuilder();
  CatalogueBuilder(const CatalogueBuilder&) = delete;
  CatalogueBuilder& operator=(const CatalogueBuilder&) = delete;

  struct Armour {
    int part = 0;
    int id = 0;
    std::string name = "piece";  // UTF-8
    int rarity = 1;
    int slotCount = 0;
    Points points;
    int originDef = 0;
    int finalDef = -1;  // -1: originDef + 10
    int res[5] = {0, 0, 0, 0, 0};
    std::string occupatant = "0";
    std::string useSex = "0";
    int materials[4] = {0, 0, 0, 0};
    int materialNums[4] = {0, 0, 0, 0};
  };

  CatalogueBuilder& AddArmour(const Armour& armour);
  // Shorthand for a piece that only has slots and points.
  CatalogueBuilder& AddPiece(int part, int id, int slots, Points points);
  CatalogueBuilder& AddSkill(const std::string& gbkName, int system, int threshold,
                             const std::string& keyword);
  CatalogueBuilder& AddSystem(int id, const std::string& gbkName, const std::string& keyword);
  CatalogueBuilder& AddDeco(int id, const std::string& gbkName, int slots, int system1, int points1,
                            int system2 = 0, int points2 = 0);
  CatalogueBuilder& AddGrade(int id, const std::string& gbkName);
  CatalogueBuilder& AddMaterial(int id, const std::string& gbkName);
  void Exec(const std::string& sql);

 private:
  sqlite3* db_ = nullptr;
};

// One build's pieces for the build details and the share request: head 1 (耐火 -7), body 5
// (攻击 4, 会心 2, one slot, materials), arm 3 (repeats the body's skills, two materials of which
// material 2 is not in the catalogue), decoration 5 (攻击 +1, 会心 -1), grade 3, and the skill
// systems and skills of 攻击, 会心 and 耐火.
void AddDoublerBuild(CatalogueBuilder& b);

}  // namespace vexa::test
