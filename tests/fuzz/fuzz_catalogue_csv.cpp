// The catalogue importer on one damaged CSV file among valid ones: it refuses or builds, never
// crashes, and what it builds the program opens without a message.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "store/catalogue_import.h"
#include "store/csv_reader.h"
#include "store/match_database.h"

namespace {

// The order matters: an input's first byte modulo 10 picks the table to damage, so 17 picks index
// 7, Deco. Reordering or adding entries changes what saved inputs test.
const char* const kTables[] = {"Equip_Head",    "Equip_Body", "Equip_Arm", "Equip_Wst",
                               "Equip_Leg",     "Skill",      "SkillRank", "Deco",
                               "DefStoneLevel", "Material"};

const char* const kEquipRow =
    "1,piece,3,2,5,7,0,0,0,3,-1,0,0,0,10,30,1,2,-3,0,0,1,0,0,0,2,0,0,0,1,0\n";

// The rows must agree across tables: Skill uses rank 5 and Deco ranks 5 and 7, and SkillRank
// defines both.
std::string ValidText(const std::string& table) {
  if (table.starts_with("Equip_")) return std::string(vexa::fuzz::kEquipHeader) + kEquipRow;
  if (table == "Skill") return "Name,SkillRankID,SkillRankPoint,KeyWord\nattack,5,10,gjqh\n";
  if (table == "SkillRank") return "ID,Name,KeyWord\n5,atk,gj\n7,def,fy\n";
  if (table == "Deco") {
    return "ID,Name,SlotNum,SkillRankID1,SkillRankPoint1,SkillRankID2,SkillRankPoint2\n"
           "3,jewel,1,5,1,7,-1\n";
  }
  if (table == "DefStoneLevel") return "ID,Name\n1,grade\n";
  // Material ends up here, as would any table added to kTables without a branch of its own.
  return "ID,Name\n1,ore\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexa;
  fuzz::SilenceReports();
  if (size < 1) return 0;
  // A one-byte input leaves this empty, so the chosen table becomes an empty file.
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Result<std::vector<CsvRecord>> records = ParseCsv(text);
  fuzz::Check(records.IsOk() || !records.Message().empty());

  const std::string source = fuzz::ScratchDir() + "source/";
  const std::string out = fuzz::ScratchDir() + "out/";
  std::filesystem::create_directories(source);
  std::filesystem::create_directories(out);
  const std::string damaged = kTables[data[0] % std::size(kTables)];
  for (const char* table : kTables) {
    fuzz::WriteFile(source + table + ".csv", table == damaged ? text : ValidText(table));
  }
  // out/ is shared between inputs, so the previous input's database goes first.
  std::filesystem::remove(out + "test.db");
  const Status built = BuildCatalogue(source, out + "test.db");
  if (built.IsOk()) {
    fuzz::Check(built.Message().empty());
    int messages = 0;
    // Counts messages from both opening and closing the database, whose scope ends before the
    // previous reporter returns. That reporter must be put back because this one holds a reference
    // to a local.
    const ReportFunction previous = InstallReporter([&messages](const Message&) {
      ++messages;
      return false;
    });
    { CMatchDatabase db(out); }
    InstallReporter(previous);
    fuzz::Check(messages == 0);
  } else {
    fuzz::Check(!built.Message().empty());
  }
  return 0;
}
