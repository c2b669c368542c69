// The player's own data in user.db: charms, the fixed and excluded armour lists, saved builds.
#include <cstdio>
#include <string>

#include "store/atoi.h"
#include "store/catalogue_columns.h"
#include "store/gbk_literals.h"
#include "store/match_database.h"
#include "store/user_rows.h"

namespace vexa {
namespace {

std::string Format(const char* pattern, int a) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, a);
  return buffer;
}

std::string Format(const char* pattern, int a, int b) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, a, b);
  return buffer;
}

}  // namespace

// ---- Charms ----

int CMatchDatabase::GetAllDefStones(CQueryResult& result) {
  return Run(Connection::UserData, "select * from DefStone;", &result) ? 0 : 1;
}

int CMatchDatabase::GetUsedDefStone(CQueryResult& result) {
  return Run(Connection::UserData, "select * from DefStone where isUsed = 1", &result) ? 0 : 1;
}

int CMatchDatabase::SetUsedDefStone(int id) {
  // Clearing the marks and setting one go together: the charm in use is never lost between.
  return InTransaction([this, id] {
    return Run(Connection::UserData, "update DefStone set isUsed = 0", nullptr) &&
           Run(Connection::UserData, Format("update DefStone set isUsed = 1 where ID = %d", id),
               nullptr);
  })
             ? 0
             : 1;
}

int CMatchDatabase::DeleteDefStone(int id) {
  return Run(Connection::UserData, Format("delete from DefStone where ID = %d", id), nullptr) ? 0
                                                                                              : 1;
}

bool CMatchDatabase::CharmValues(const std::string& name, const std::string& gradeName,
                                 const std::string& slotText, const std::string& skill1Name,
                                 const std::string& points1Text, const std::string& skill2Name,
                                 const std::string& points2Text, std::vector<SqlValue>& values) {
  CQueryResult grade;
  if (!RunBound(Connection::Catalogue, "select * from DefStoneLevel where Name = ?", {gradeName},
                &grade)) {
    return false;
  }
  if (!grade.MoveNext()) {
    ShowError("护石等级不存在，护石未保存：" + gradeName);
    return false;
  }
  // "无" (none) and any other name without a row give 0.
  auto systemId = [this](const std::string& systemName, long long& id) {
    CQueryResult rows;
    if (!RunBound(Connection::Catalogue, "select * from SkillRank where Name = ?", {systemName},
                  &rows)) {
      return false;
    }
    id = rows.MoveNext() ? AtoI(rows.GetField(catalogue_columns::kId)) : 0;
    return true;
  };
  long long skill1 = 0, skill2 = 0;
  if (!systemId(skill1Name, skill1) || !systemId(skill2Name, skill2)) return false;
  auto number = [](const std::string& text) { return static_cast<long long>(AtoI(text)); };
  values = {name,
            number(grade.GetField(catalogue_columns::kId)),
            number(slotText),
            skill1,
            number(points1Text),
            skill2,
            number(points2Text)};
  return true;
}

int CMatchDatabase::AddDefStone(const std::string& name, const std::string& gradeName,
                                const std::string& slotText, const std::string& skill1Name,
                                const std::string& points1Text, const std::string& skill2Name,
                                const std::string& points2Text) {
  std::vector<SqlValue> values;
  if (!CharmValues(name, gradeName, slotText, skill1Name, points1Text, skill2Name, points2Text,
                   values)) {
    return 1;
  }
  return RunBound(Connection::UserData,
                  "insert into DefStone(ID,Name,StoneLevel,SlotNum,SkillRankID1,SkillRankPoint1,"
                  "SkillRankID2,SkillRankPoint2,isUsed)values(NULL,?,?,?,?,?,?,?,0)",
                  values, nullptr)
             ? 0
             : 1;
}

int CMatchDatabase::UpdateDefStone(int id, const std::string& name, const std::string& gradeName,
                                   const std::string& slotText, const std::string& skill1Name,
                                   const std::string& points1Text, const std::string& skill2Name,
                                   const std::string& points2Text) {
  std::vector<SqlValue> values;
  if (!CharmValues(name, gradeName, slotText, skill1Name, points1Text, skill2Name, points2Text,
                   values)) {
    return 1;
  }
  values.emplace_back(static_cast<long long>(id));
  return RunBound(Connection::UserData,
                  "update DefStone set Name = ?, StoneLevel = ?, SlotNum = ?, SkillRankID1 = ?, "
                  "SkillRankPoint1 = ?, SkillRankID2 = ?, SkillRankPoint2 = ? where ID = ?",
                  values, nullptr)
             ? 0
             : 1;
}

// ---- Fixed and excluded armour ----

int CMatchDatabase::GetFixedList(CQueryResult& result) {
  return Run(Connection::UserData, "select * from FixedList", &result) ? 0 : 1;
}

int CMatchDatabase::GetExceptList(CQueryResult& result) {
  return Run(Connection::UserData, "select * from ExceptList", &result) ? 0 : 1;
}

int CMatchDatabase::GetFixedParts(std::array<int, kPartCount>& flags) {
  flags.fill(0);
  for (int part = 0; part < kPartCount; ++part) {
    CQueryResult rows;
    if (!Run(Connection::UserData, Format("select * from FixedList where EquipPart = %d", part),
             &rows)) {
      return 1;
    }
    flags[part] = rows.Empty() ? 0 : 1;
  }
  return 0;
}

int CMatchDatabase::IsExcluded(int part, const std::string& idText) {
  CQueryResult anyRow;
  if (!Run(Connection::UserData, Format("select * from ExceptList where EquipPart = %d", part),
           &anyRow)) {
    return 1;
  }
  if (anyRow.Empty()) return 0;
  CQueryResult pieceRow;
  if (!RunBound(Connection::UserData,
                Format("select * from ExceptList where EquipPart = %d and EquipID = ?", part),
                {static_cast<long long>(AtoI(idText))}, &pieceRow)) {
    return 1;
  }
  return pieceRow.Empty() ? 0 : 1;
}

int CMatchDatabase::AddToList(const char* listTable, const char* otherTable, int part, int id) {
  if (!IsOpen(Connection::UserData)) return FailWithoutConnection(true) ? 0 : 1;
  CQueryResult existing;
  const std::string select =
      std::string("select * from ") + listTable + " where EquipPart = %d and EquipID = %d;";
  if (!Run(Connection::UserData, Format(select.c_str(), part, id), &existing)) return 1;
  if (!existing.Empty()) return 0;
  const std::string remove =
      std::string("delete from ") + otherTable + " where EquipPart = %d and EquipID = %d;";
  const std::string insert =
      std::string("insert into ") + listTable + "(EquipPart,EquipID)values(%d,%d)";
  // Moving a piece from the other list: it is never left on neither.
  return InTransaction([&] {
    return Run(Connection::UserData, Format(remove.c_str(), part, id), nullptr) &&
           Run(Connection::UserData, Format(insert.c_str(), part, id), nullptr);
  })
             ? 0
             : 1;
}

int CMatchDatabase::AddToFixedList(int part, int id) {
  return AddToList("FixedList", "ExceptList", part, id);
}

int CMatchDatabase::AddToExceptList(int part, int id) {
  return AddToList("ExceptList", "FixedList", part, id);
}

int CMatchDatabase::DeleteFromFixedList(int part, int id) {
  return Run(Connection::UserData,
             Format("delete from FixedList where EquipPart = %d and EquipID = %d", part, id),
             nullptr)
             ? 0
             : 1;
}

int CMatchDatabase::DeleteFromExceptList(int part, int id) {
  return Run(Connection::UserData,
             Format("delete from ExceptList where EquipPart = %d and EquipID = %d", part, id),
             nullptr)
             ? 0
             : 1;
}

int CMatchDatabase::ClearFixedList() {
  return Run(Connection::UserData, "delete from FixedList", nullptr) ? 0 : 1;
}

int CMatchDatabase::ClearExceptList() {
  return Run(Connection::UserData, "delete from ExceptList", nullptr) ? 0 : 1;
}

// ---- Saved builds ----

int CMatchDatabase::GetAllFavorMatches(CQueryResult& result) {
  return Run(Connection::UserData, "select * from FavorMatch;", &result) ? 0 : 1;
}

int CMatchDatabase::DeleteFavorMatch(int id) {
  return Run(Connection::UserData, Format("delete from FavorMatch where ID = %d", id), nullptr) ? 0
                                                                                                : 1;
}

int CMatchDatabase::AddFavorMatch(const std::string& name, const std::string& remark,
                                  const std::array<std::string, kPartCount>& equipIds,
                                  const StoneSpec& stone, int weaponSlotNum, int sex,
                                  int occupation, const DecoPlanEntries& plan) {
  std::vector<SqlValue> values{name, remark};
  for (const std::string& id : equipIds) values.emplace_back(static_cast<long long>(AtoI(id)));
  values.emplace_back(static_cast<long long>(AtoI(stone.StoneLevel)));
  for (int number : {stone.SlotNum, stone.SkillRankID1, stone.SkillRankPoint1, stone.SkillRankID2,
                     stone.SkillRankPoint2, weaponSlotNum, sex, occupation}) {
    values.emplace_back(static_cast<long long>(number));
  }
  values.emplace_back(FormatDecoProposal(plan));
  return RunBound(Connection::UserData,
                  "insert into FavorMatch(ID,Name,Remark,HeadEquipID,BodyEquipID,ArmEquipID,"
                  "WstEquipID,LegEquipID,DefStoneLevel,DefStoneSlotNum,StoneSkillRank1ID,"
                  "StoneSkillRank1Point,StoneSkillRank2ID,StoneSkillRank2Point,WeaponSlotNum,"
                  "UseSex,UseOccupation,DecoProposal)"
                  "values(NULL,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                  values, nullptr)
             ? 0
             : 1;
}

}  // namespace vexa
