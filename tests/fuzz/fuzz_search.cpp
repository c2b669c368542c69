// A search on a small catalogue made from the input: pieces, decorations and a charm with any
// values an int holds (the importer refuses many of them, but a test.db or user.db edited by
// hand holds them all). Every build found must activate every requested skill.
#include <sqlite3.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/match_engine.h"
#include "fuzz_support.h"
#include "store/catalogue_import.h"
#include "store/match_database.h"

namespace {

using namespace vexa;

const char* const kSkills[] = {"attack", "weak", "crit", "guard"};

// The schema and the skills, made once with the importer.
const std::string& BaseCatalogue() {
  static const std::string path = [] {
    const std::string source = fuzz::ScratchDir() + "base-source/";
    std::filesystem::create_directories(source);
    for (const char* part : {"Equip_Head", "Equip_Body", "Equip_Arm", "Equip_Wst", "Equip_Leg"}) {
      fuzz::WriteFile(source + part + ".csv", fuzz::kEquipHeader);
    }
    fuzz::WriteFile(source + "Skill.csv",
                    "Name,SkillRankID,SkillRankPoint,KeyWord\nattack,1,10,a\nweak,1,-10,w\n"
                    "crit,2,10,c\nguard,3,15,g\n");
    fuzz::WriteFile(source + "SkillRank.csv", "ID,Name,KeyWord\n1,atk,a\n2,crt,c\n3,grd,g\n");
    fuzz::WriteFile(source + "Deco.csv",
                    "ID,Name,SlotNum,SkillRankID1,SkillRankPoint1,SkillRankID2,SkillRankPoint2\n");
    fuzz::WriteFile(source + "DefStoneLevel.csv", "ID,Name\n1,grade\n");
    fuzz::WriteFile(source + "Material.csv", "ID,Name\n1,ore\n");
    const std::string out = fuzz::ScratchDir() + "base.db";
    if (!BuildCatalogue(source, out).IsOk()) abort();
    return out;
  }();
  return path;
}

// Reads the input a few bytes at a time; zeros once it is used up.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  // Mostly small values, sometimes the int limits.
  long long Value() {
    const uint8_t kind = Next();
    if (kind % 16 == 0) return INT_MAX;
    if (kind % 16 == 1) return INT_MIN;
    return static_cast<int8_t>(Next());
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class Quiet : public MatchListener {
 public:
  void OnMatchProgress(int) override {}
  void OnMatchFinished(std::vector<MatchResult> results,
                       std::optional<NoBuildExplanation> explanation) override {
    Results = std::move(results);
    Explanation = std::move(explanation);
    ++Finished;
  }
  std::vector<MatchResult> Results;
  std::optional<NoBuildExplanation> Explanation;
  int Finished = 0;
};

std::string Number(long long value) { return std::to_string(value); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SilenceReports();
  if (size > 400) return 0;  // a small catalogue keeps each run short
  const std::string dir = fuzz::ScratchDir() + "run/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(BaseCatalogue(), dir + "test.db");

  Bytes in(data, size);
  const uint8_t request = in.Next();
  const uint8_t options = in.Next();
  std::string sql = "BEGIN;";
  static const char* const kTables[] = {"Equip_Head", "Equip_Body", "Equip_Arm", "Equip_Wst",
                                        "Equip_Leg"};
  for (int row = 0; !in.Empty() && row < 40; ++row) {
    const uint8_t what = in.Next();
    if (what % 8 == 7) {
      sql += "insert into Deco values(" + Number(in.Next() % 8) + ",'d'," +
             Number(static_cast<int8_t>(in.Next()) % 5) + "," + Number(in.Next() % 4) + "," +
             Number(in.Value()) + "," + Number(in.Next() % 4) + "," + Number(in.Value()) + ");";
      continue;
    }
    // A piece: ID, slots and the points of two systems (3 may be the body doubler's).
    const uint8_t system2 = in.Next() % 4;
    sql += std::string("insert into ") + kTables[what % 5] + " values(" + Number(in.Next() % 12) +
           ",'p',1," + Number(static_cast<int8_t>(in.Next()) % 5) + "," + Number(in.Next() % 4) +
           "," + (system2 == 3 ? "100" : Number(system2)) + ",0,0,0," + Number(in.Value()) + "," +
           Number(in.Value()) + ",0,0,0," + Number(in.Value()) + ",0," + Number(in.Value()) +
           ",0,0,0," + Number(in.Value()) + ",1,0,0,0," + Number(in.Value()) + ",0,0,0,0,0);";
  }
  sql += "COMMIT;";
  sqlite3* raw = nullptr;
  if (sqlite3_open((dir + "test.db").c_str(), &raw) != SQLITE_OK) abort();
  const int rc = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  if (rc != SQLITE_OK) abort();

  CMatchDatabase db(dir);
  const long long charm1 = static_cast<int8_t>(request) % 2 ? INT_MAX : request % 20;
  if (db.Execute(Connection::UserData, "insert into DefStone values(1,'c',1," +
                                           Number(options % 5) + ",1," + Number(charm1) + ",2," +
                                           Number(-static_cast<long long>(options)) + ",1)") != 0) {
    abort();
  }
  MatchCondition condition;
  condition.SkillNames = {kSkills[request % 4], kSkills[(request / 4) % 4]};
  if (request & 0x40) condition.SkillNames.push_back("guard");
  condition.WeaponSlotNum = options % 4;
  condition.AutoWeaponSlots = (options & 0x10) != 0;
  condition.NoDecorations = (options & 0x20) != 0;
  condition.UseStone = (options & 0x40) ? 1 : 0;

  CMatchEngine engine(db);
  Quiet listener;
  engine.Start(condition, &listener, EmptyResult::Explain);
  engine.WaitForWorker();
  fuzz::Check(listener.Finished == 1);
  fuzz::Check(listener.Results.size() <= static_cast<size_t>(kMaxResults));
  // An empty result, and only that, comes with its explanation, one line per requested skill.
  fuzz::Check(listener.Explanation.has_value() == listener.Results.empty());
  if (listener.Explanation) {
    fuzz::Check(listener.Explanation->Skills.size() == condition.SkillNames.size());
  }
  const MatchCondition& ran = engine.Condition();
  for (const MatchResult& result : listener.Results) {
    fuzz::Check(engine.EvaluateBuild(result, engine.Lists().Stone,
                                     ran.AutoWeaponSlots ? result.WeaponSlots : ran.WeaponSlotNum,
                                     condition.SkillNames));
  }
  return 0;
}
