/*
 * Gives tests throwaway directories, a record of reported messages, raw file and SQLite access,
 * and small catalogues written by hand. A catalogue starts with a directory path ending in '/', as
 * TempDir gives it, because file names are appended without a separator. CatalogueBuilder creates
 * the tables and writes one row per call over its own connection, open until the builder is
 * destroyed. RunSql and SelectRows open and close a connection for each call, so they work on what
 * is in the file.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "store/catalogue.h"
#include "store/encoding.h"
#include "store/gbk_literals.h"
#include "store/shared_types.h"

namespace vexa::test {

TempDir::TempDir(const std::string& leaf) {
  // mkdtemp replaces the six X in place and creates the directory, so the string must be writable
  // and root_ can be taken from it only afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "vexa-test-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  root_ = pattern;
  std::filesystem::path dir = root_;
  // With a leaf, path_ names the subdirectory while root_ stays the directory made above, so the
  // destructor removes both.
  if (!leaf.empty()) {
    dir /= leaf;
    std::filesystem::create_directories(dir);
  }
  path_ = dir.string() + "/";
}

TempDir::~TempDir() {
  // The error_code overloads keep the destructor from throwing. Owner rights are added back first,
  // on root_ alone, because entries of a directory that a test has made unwritable cannot be
  // deleted.
  std::error_code ec;
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(root_, ec);
}

MessageRecorder::MessageRecorder()
    : messages_(std::make_shared<std::vector<std::string>>()),
      full_(std::make_shared<std::vector<Message>>()),
      answer_(std::make_shared<bool>(false)) {
  // The lambda holds its own shared pointers instead of this, so the lists and the answer live as
  // long as the installed function does, and an answer set later is seen at the next question.
  auto sink = messages_;
  auto full = full_;
  auto answer = answer_;
  previous_ = InstallReporter([sink, full, answer](const Message& message) {
    sink->push_back(message.Text);
    full->push_back(message);
    return message.Kind == MessageKind::Question && *answer;
  });
}

// Puts back the function found at construction, so nested recorders must end in reverse order of
// their making; otherwise an ended one would be installed again.
MessageRecorder::~MessageRecorder() { InstallReporter(std::move(previous_)); }

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void RunSql(const std::string& dbPath, const std::string& sql) {
  sqlite3* db = nullptr;
  // ASSERT leaves only this function, so the calling test goes on after a failed open.
  ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << " in " << sql;
  sqlite3_free(message);
  sqlite3_close(db);
}

std::vector<std::string> SelectRows(const std::string& dbPath, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  // Captures nothing, so that it converts to the C callback SQLite takes; the row list comes in
  // through ctx. Returning 0 lets the query go on.
  auto collect = [](void* ctx, int n, char** values, char**) {
    std::string row;
    // A row of 7, null and an empty text becomes "7|NULL|". A '|' inside a value is not escaped.
    for (int i = 0; i < n; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
    static_cast<std::vector<std::string>*>(ctx)->push_back(row);
    return 0;
  };
  int rc = sqlite3_exec(db, sql.c_str(), collect, &rows, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
  return rows;
}

namespace {

// Names the 31 columns in the order in which AddArmour lists its values. Its INSERT gives no
// column names, so a column moved or added here must be moved or added there too.
std::string EquipColumns() {
  std::string columns = "ID INTEGER, Name TEXT, RareLevel INTEGER, SlotNum INTEGER";
  for (int j = 1; j <= 5; ++j) columns += ", SkillRankID" + std::to_string(j) + " INTEGER";
  for (int j = 1; j <= 5; ++j) columns += ", SkillRankPoint" + std::to_string(j) + " INTEGER";
  columns +=
      ", OriginDef INTEGER, FinalDef INTEGER, ResFire INTEGER, ResWater INTEGER, ResIce INTEGER, "
      "ResBold INTEGER, ResDragon INTEGER";
  for (int j = 1; j <= 4; ++j) columns += ", MaterialID" + std::to_string(j) + " INTEGER";
  for (int j = 1; j <= 4; ++j) columns += ", MaterialNum" + std::to_string(j) + " INTEGER";
  columns += ", Occupatant TEXT, UseSex TEXT";
  return columns;
}

// Indexed by Armour::part, which must therefore be 0 to 4 in this order.
const char* const kEquipTables[5] = {"Equip_Head", "Equip_Body", "Equip_Arm", "Equip_Wst",
                                     "Equip_Leg"};

// Makes an SQL text literal by doubling single quotes: a'b becomes 'a''b'. Going byte by byte
// works for GBK as well, since the second byte of a GBK character is never a quote.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

}  // namespace

CatalogueBuilder::CatalogueBuilder(const std::string& dir) {
  EXPECT_EQ(sqlite3_open((dir + "test.db").c_str(), &db_), SQLITE_OK);
  std::string sql;
  for (const char* table : kEquipTables) {
    sql += std::string("CREATE TABLE ") + table + "(" + EquipColumns() + ");";
  }
  sql +=
      "CREATE TABLE Skill(Name TEXT, SkillRankID INTEGER, SkillRankPoint INTEGER, KeyWord TEXT);"
      "CREATE TABLE SkillRank(ID INTEGER, Name TEXT, KeyWord TEXT);"
      "CREATE TABLE Deco(ID INTEGER, Name TEXT, SlotNum INTEGER, SkillRankID1 INTEGER, "
      "SkillRankPoint1 INTEGER, SkillRankID2 INTEGER, SkillRankPoint2 INTEGER);"
      "CREATE TABLE DefStoneLevel(ID INTEGER, Name TEXT);"
      "CREATE TABLE Material(ID INTEGER, Name TEXT);";
  Exec(sql);
}

CatalogueBuilder::~CatalogueBuilder() { sqlite3_close(db_); }

void CatalogueBuilder::Exec(const std::string& sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << " in " << sql;
  sqlite3_free(message);
}

CatalogueBuilder& CatalogueBuilder::AddArmour(const Armour& a) {
  std::string values = std::to_string(a.id) + "," + Quote(a.name) + "," + std::to_string(a.rarity) +
                       "," + std::to_string(a.slotCount);
  // The five system ids go first and the five points after them, with zeros for missing pairs:
  // {{1, 4}, {2, 2}} gives 1,2,0,0,0 and then 4,2,0,0,0. Pairs after the fifth are dropped.
  for (size_t j = 0; j < 5; ++j) {
    values += "," + std::to_string(j < a.points.size() ? a.points[j].first : 0);
  }
  for (size_t j = 0; j < 5; ++j) {
    values += "," + std::to_string(j < a.points.size() ? a.points[j].second : 0);
  }
  // A finalDef of -1 is replaced, so an originDef of 10 is stored with 20; -1 itself cannot be
  // stored. The LL makes the sum a long long, so it does not overflow at the top of the int range.
  values += "," + std::to_string(a.originDef) + "," +
            std::to_string(a.finalDef == -1 ? a.originDef + 10LL : a.finalDef);
  for (int r : a.res) values += "," + std::to_string(r);
  for (int m : a.materials) values += "," + std::to_string(m);
  for (int n : a.materialNums) values += "," + std::to_string(n);
  values += "," + Quote(a.occupatant) + "," + Quote(a.useSex);
  Exec(std::string("INSERT INTO ") + kEquipTables[a.part] + " VALUES(" + values + ");");
  return *this;
}

CatalogueBuilder& CatalogueBuilder::AddPiece(int part, int id, int slots, Points points) {
  Armour a;
  a.part = part;
  a.id = id;
  a.name = "piece" + std::to_string(part) + "-" + std::to_string(id);
  a.slotCount = slots;
  a.points = std::move(points);
  return AddArmour(a);
}

CatalogueBuilder& CatalogueBuilder::AddSkill(const std::string& gbkName, int system, int threshold,
                                             const std::string& keyword) {
  Exec("INSERT INTO Skill VALUES(" + Quote(gbkName) + "," + std::to_string(system) + "," +
       std::to_string(threshold) + "," + Quote(keyword) + ");");
  return *this;
}

CatalogueBuilder& CatalogueBuilder::AddSystem(int id, const std::string& gbkName,
                                              const std::string& keyword) {
  Exec("INSERT INTO SkillRank VALUES(" + std::to_string(id) + "," + Quote(gbkName) + "," +
       Quote(keyword) + ");");
  return *this;
}

CatalogueBuilder& CatalogueBuilder::AddDeco(int id, const std::string& gbkName, int slots,
                                            int system1, int points1, int system2, int points2) {
  Exec("INSERT INTO Deco VALUES(" + std::to_string(id) + "," + Quote(gbkName) + "," +
       std::to_string(slots) + "," + std::to_string(system1) + "," + std::to_string(points1) + "," +
       std::to_string(system2) + "," + std::to_string(points2) + ");");
  return *this;
}

CatalogueBuilder& CatalogueBuilder::AddGrade(int id, const std::string& gbkName) {
  Exec("INSERT INTO DefStoneLevel VALUES(" + std::to_string(id) + "," + Quote(gbkName) + ");");
  return *this;
}

CatalogueBuilder& CatalogueBuilder::AddMaterial(int id, const std::string& gbkName) {
  Exec("INSERT INTO Material VALUES(" + std::to_string(id) + "," + Quote(gbkName) + ");");
  return *this;
}

void AddDoublerBuild(CatalogueBuilder& b) {
  b.AddSystem(1, "攻击", "gj").AddSystem(2, "会心", "hx").AddSystem(3, "耐火", "nh");
  b.AddSkill("攻击强化", 1, 10, "gjqh").AddSkill("会心强化", 2, 10, "hxqh");
  // The head's -7 in system 3 lies beyond this threshold of -5.
  b.AddSkill("耐火弱化", 3, -5, "nhrh");
  CatalogueBuilder::Armour body;
  body.part = kBody;
  body.id = 5;
  body.name = U8(u8"铁甲");
  body.slotCount = 1;
  body.points = {{1, 4}, {2, 2}};
  body.originDef = 10;
  // The array follows the resistance columns, so this is fire 1 and dragon -1.
  body.res[0] = 1;
  body.res[4] = -1;
  body.materials[0] = 1;
  body.materialNums[0] = 2;
  b.AddArmour(body);
  CatalogueBuilder::Armour arm;  // repeats the body's skills
  arm.part = kArm;
  arm.id = 3;
  arm.name = U8(u8"护腕");
  arm.slotCount = 1;
  arm.points = {{BODY_DOUBLER_SYSTEM, 1}};
  arm.originDef = 5;
  arm.materials[0] = 1;
  arm.materialNums[0] = 1;
  arm.materials[1] = 2;  // not in the catalogue: 未知
  arm.materialNums[1] = 3;
  b.AddArmour(arm);
  CatalogueBuilder::Armour head;
  head.part = kHead;
  head.id = 1;
  head.name = U8(u8"头盔");
  head.points = {{3, -7}};
  head.originDef = 3;
  b.AddArmour(head);
  b.AddDeco(5, "攻击珠", 1, 1, 1, 2, -1);
  b.AddMaterial(1, "铁矿石");  // material 2 is missing from the catalogue
  b.AddGrade(3, "王者护石");
}

}  // namespace vexa::test
