// Reads of the game catalogue (test.db). None of them writes.
#include <string>

#include "store/atoi.h"
#include "store/catalogue_columns.h"
#include "store/gbk_literals.h"
#include "store/match_database.h"

namespace vexa {
namespace {

constexpr const char* kWrongPart = "部位选择错误";

namespace col = catalogue_columns;
using col::EquipTable;

}  // namespace

// An invalid part is reported to the player and returns 1 without running a query. The table name
// is joined into the SQL since it cannot be bound, and it can only be one of the fixed names of
// EquipTable.
int CMatchDatabase::GetEquipTable(int part, CQueryResult& result) {
  const char* table = EquipTable(part);
  if (!table) {
    ShowError(kWrongPart);
    return 1;
  }
  return ReturnCode(
      Run(Connection::Catalogue, std::string("select * from ") + table + " ", &result));
}

// The ID is bound as an integer, matching the INTEGER column, rather than as the text it arrives
// in.
int CMatchDatabase::GetEquipById(int part, const std::string& idText, CQueryResult& result) {
  const char* table = EquipTable(part);
  if (!table) {
    ShowError(kWrongPart);
    return 1;
  }
  const std::string sql = std::string("select * from ") + table + " where ID = ?;";
  return ReturnCode(
      RunBound(Connection::Catalogue, sql, {static_cast<long long>(AtoI(idText))}, &result));
}

// The label is first turned into a part, so a label without a valid part ends in the same error as
// a bad index.
int CMatchDatabase::SearchEquip(const std::string& partLabel, const std::string& keyword,
                                const std::string& rarityText, CQueryResult& result) {
  const char* table = EquipTable(PartOfLabel(partLabel));
  if (!table) {
    ShowError(kWrongPart);
    return 1;
  }
  std::string sql = std::string("select * from ") + table + " where Name like ?";
  // The percent signs on both sides find the keyword anywhere in the name; an empty keyword gives
  // "%%", which matches all names.
  std::vector<SqlValue> params{"%" + keyword + "%"};
  // The rarity is a ceiling, not an exact match: "5" delivers levels 1 to 5, and "全部" leaves the
  // condition out. The placeholder and its parameter are added together, after the name, because
  // parameters are bound by position.
  if (rarityText != "全部") {
    sql += " and RareLevel <= ?";
    params.emplace_back(static_cast<long long>(AtoI(rarityText)));
  }
  return ReturnCode(RunBound(Connection::Catalogue, sql, params, &result));
}

int CMatchDatabase::GetAllSkills(CQueryResult& result) {
  return ReturnCode(Run(Connection::Catalogue, "select * from Skill order by KeyWord", &result));
}

int CMatchDatabase::GetSkillByName(const std::string& name, CQueryResult& result) {
  return ReturnCode(
      RunBound(Connection::Catalogue, "select * from Skill where Name = ?", {name}, &result));
}

// Matches the beginning of the keyword and takes the first row delivered, with no fixed order
// among several matches. A failed query and a search without a match both give an empty string.
std::string CMatchDatabase::FindSkillNameByKeyWord(const std::string& letters) {
  CQueryResult result;
  if (!RunBound(Connection::Catalogue, "select Name from Skill Where KeyWord like ?",
                {letters + "%"}, &result)) {
    return {};
  }
  return result.MoveNext() ? result.GetField(col::kName) : std::string();
}

int CMatchDatabase::GetAllSkillRanks(CQueryResult& result) {
  return ReturnCode(
      Run(Connection::Catalogue, "select * from SkillRank order by KeyWord;", &result));
}

// The counterpart of FindSkillNameByKeyWord for skill systems, with the same prefix match and the
// same empty result.
std::string CMatchDatabase::FindSkillRankNameByKeyWord(const std::string& letters) {
  CQueryResult result;
  if (!RunBound(Connection::Catalogue, "select Name from SkillRank Where KeyWord like ?",
                {letters + "%"}, &result)) {
    return {};
  }
  return result.MoveNext() ? result.GetField(col::kName) : std::string();
}

// Adds at most one skill name per system to `names`, in the order of `totals`, without clearing it
// first. If a query fails, names found for earlier systems stay in it and 1 is returned.
int CMatchDatabase::GetActiveSkills(const std::vector<std::pair<std::string, std::string>>& totals,
                                    std::vector<std::string>& names) {
  for (const auto& [systemText, totalText] : totals) {
    CQueryResult rows;
    const long long system = AtoI(systemText);
    const long long total = AtoI(totalText);
    // The product is positive only when threshold and total have the same sign: a total of -12
    // delivers thresholds -10 and -15 but not 10, and a total of 0 delivers none.
    if (!RunBound(Connection::Catalogue,
                  "select * from Skill where SkillRankID = ? and SkillRankPoint*? > 0;",
                  {system, total}, &rows)) {
      return 1;
    }
    // Of two thresholds at the same distance the first delivered wins.
    long long nearest = 100;
    std::string chosen;
    while (rows.MoveNext()) {
      if (ReachesNearer(total, AtoI(rows.GetField(col::kSkillRankPoint)), nearest)) {
        chosen = rows.GetField(col::kName);
      }
    }
    // A system whose total reaches no threshold adds nothing, so `names` can be shorter than
    // `totals`.
    if (!chosen.empty()) names.push_back(chosen);
  }
  return 0;
}

int CMatchDatabase::GetAllDecos(CQueryResult& result) {
  return ReturnCode(Run(Connection::Catalogue, "select * from Deco;", &result));
}

int CMatchDatabase::GetAllDefStoneLevels(CQueryResult& result) {
  return ReturnCode(Run(Connection::Catalogue, "select * from DefStoneLevel", &result));
}

int CMatchDatabase::GetAllMaterials(CQueryResult& result) {
  return ReturnCode(Run(Connection::Catalogue, "select * from Material;", &result));
}

// Gives "error" when the query fails and "未知" when no material has the ID, so the result is text
// to show in each case and never signals failure separately.
std::string CMatchDatabase::GetMaterialName(const std::string& idText) {
  CQueryResult result;
  if (!RunBound(Connection::Catalogue, "select * from Material where ID = ?;",
                {static_cast<long long>(AtoI(idText))}, &result)) {
    return "error";
  }
  return result.MoveNext() ? result.GetField(col::kName) : std::string("未知");
}

}  // namespace vexa
