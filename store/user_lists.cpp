// The player's own data in user.db: charms, the fixed and excluded armour lists, saved builds.
#include <cstdlib>
#include <functional>
#include <string>

#include "store/atoi.h"
#include "store/catalogue_columns.h"
#include "store/charm_rules.h"
#include "store/gbk_literals.h"
#include "store/match_database.h"
#include "store/user_rows.h"

namespace vexa {
namespace {

// Widens an int to long long, the integer type in which this file binds its values.
long long Number(int value) { return value; }

// Runs the query operation `get` and converts the rows it delivered with `convert`.
template <typename Record>
int ReadRows(CMatchDatabase& db, int (CMatchDatabase::*get)(CQueryResult&),
             std::vector<Record> (*convert)(CQueryResult&), std::vector<Record>& records) {
  // The conversion runs even after a failed query, so records is replaced either way; the returned
  // code, not the list's size, tells a failure from an empty table.
  CQueryResult rows;
  const int failed = (db.*get)(rows);
  records = convert(rows);
  return failed;
}

}  // namespace

// ---- Charms ----

int CMatchDatabase::GetAllDefStones(CQueryResult& result) {
  return ReturnCode(Run(Connection::UserData, "select * from DefStone;", &result));
}

int CMatchDatabase::GetUsedDefStone(CQueryResult& result) {
  return ReturnCode(Run(Connection::UserData, "select * from DefStone where isUsed = 1", &result));
}

int CMatchDatabase::ReadCharms(std::vector<StoredCharm>& charms) {
  // Pairs the raw query with its converter; the Record type of ReadRows follows from both
  // StoredCharmsOf and the vector, so the three have to agree.
  return ReadRows(*this, &CMatchDatabase::GetAllDefStones, &StoredCharmsOf, charms);
}

// Hands over the first marked row, or no value when no row is marked. The optional is reset first,
// so a charm left in it from an earlier call never survives.
int CMatchDatabase::ReadUsedCharm(std::optional<StoredCharm>& charm) {
  CQueryResult rows;
  const int failed = GetUsedDefStone(rows);
  std::vector<StoredCharm> charms = StoredCharmsOf(rows);
  charm.reset();
  if (!charms.empty()) charm = std::move(charms.front());
  return failed;
}

// Marks one charm as the one in use by clearing the mark on all rows and then setting it on the
// row with this id, so that at most one row carries it afterwards.
int CMatchDatabase::SetUsedDefStone(int id) {
  // Clearing the marks and setting one go together: the charm in use is never lost between.
  sqlite::Transaction transaction = BeginChange();
  // The && chain stops at the first step that fails. The commit is then not reached, and the
  // cleared marks are undone when the transaction object goes out of scope.
  return ReturnCode(Checked(Connection::UserData, transaction.Began(), true) &&
                    Run(Connection::UserData, "update DefStone set isUsed = 0", nullptr) &&
                    RunBound(Connection::UserData, "update DefStone set isUsed = 1 where ID = ?",
                             {Number(id)}, nullptr) &&
                    Checked(Connection::UserData, transaction.Commit(), true));
}

// The isUsed mark is part of the row, so deleting the charm in use leaves no charm marked; no
// other one takes its place.
int CMatchDatabase::DeleteDefStone(int id) {
  return ReturnCode(
      RunBound(Connection::UserData, "delete from DefStone where ID = ?", {Number(id)}, nullptr));
}

// Checks a charm given as texts and turns it into the seven values that the insert and update
// statements here bind, in their order: name, grade id, slots, first skill id and points, second
// skill id and points. Returns false when a query fails or the charm is refused, and values is
// then left as it was. Adding, importing and updating all pass through here, so they accept the
// same charms.
bool CMatchDatabase::CharmValues(const std::string& name, const std::string& gradeName,
                                 const std::string& slotText, const std::string& skill1Name,
                                 const std::string& points1Text, const std::string& skill2Name,
                                 const std::string& points2Text, std::vector<SqlValue>& values) {
  // The grade row is needed twice over: its absence refuses the charm before the other checks, and
  // its ID is what gets stored as StoneLevel in place of the grade's name.
  CQueryResult grade;
  if (!RunBound(Connection::Catalogue, "select * from DefStoneLevel where Name = ?", {gradeName},
                &grade)) {
    return false;
  }
  if (!grade.MoveNext()) {
    ShowError("护石等级不存在，护石未保存：" + gradeName);
    return false;
  }
  // CheckCharm answers with the text of its refusal; an empty text means the charm is accepted.
  CharmTexts charm{name, gradeName, slotText, skill1Name, points1Text, skill2Name, points2Text};
  const std::string refusal = CheckCharm(catalogue_, charm);
  if (!refusal.empty()) {
    ShowError(refusal);
    return false;
  }
  // "无" (none) and any other name without a row give 0.
  auto systemId = [this](const std::string& systemName, long long& id) {
    // False means only that the query failed. A name that was looked up and not found is a success
    // with id 0, so the two cases stay apart for the caller.
    CQueryResult rows;
    if (!RunBound(Connection::Catalogue, "select * from SkillRank where Name = ?", {systemName},
                  &rows)) {
      return false;
    }
    id = rows.MoveNext() ? rows.GetInt(catalogue_columns::kId) : 0;
    return true;
  };
  long long skill1 = 0, skill2 = 0;
  if (!systemId(skill1Name, skill1) || !systemId(skill2Name, skill2)) return false;
  auto number = [](const std::string& text) { return static_cast<long long>(AtoI(text)); };
  // The order must match the column lists in AddDefStone, AddDefStones and UpdateDefStone, since
  // the values are bound by position. The name is taken from charm, after CheckCharm has had it;
  // the numbers come from the parameters.
  values = {charm.Name,          number(grade.GetField(catalogue_columns::kId)),
            number(slotText),    skill1,
            number(points1Text), skill2,
            number(points2Text)};
  return true;
}

// Stores one new charm. ID is given as NULL, which makes SQLite assign the next key to the INTEGER
// PRIMARY KEY column, and isUsed starts at 0, so adding a charm never changes which one is in use.
int CMatchDatabase::AddDefStone(const std::string& name, const std::string& gradeName,
                                const std::string& slotText, const std::string& skill1Name,
                                const std::string& points1Text, const std::string& skill2Name,
                                const std::string& points2Text) {
  std::vector<SqlValue> values;
  if (!CharmValues(name, gradeName, slotText, skill1Name, points1Text, skill2Name, points2Text,
                   values)) {
    return 1;
  }
  return ReturnCode(RunBound(Connection::UserData,
                             "insert into DefStone(ID,Name,StoneLevel,SlotNum,SkillRankID1,"
                             "SkillRankPoint1,SkillRankID2,SkillRankPoint2,isUsed)"
                             "values(NULL,?,?,?,?,?,?,?,0)",
                             values, nullptr));
}

// Stores a whole import or nothing: one transaction spans all charms, and the first that is
// refused or fails to insert ends it. Ids are assigned anew by SQLite.
int CMatchDatabase::AddDefStones(const std::vector<ImportedCharm>& charms) {
  sqlite::Transaction transaction = BeginChange();
  if (!Checked(Connection::UserData, transaction.Began(), true)) return 1;
  for (const ImportedCharm& charm : charms) {
    const CharmTexts& t = charm.Texts;
    std::vector<SqlValue> values;
    if (!CharmValues(t.Name, t.Grade, t.Slots, t.Skill1, t.Points1, t.Skill2, t.Points2, values) ||
        !RunBound(Connection::UserData,
                  "insert into DefStone(ID,Name,StoneLevel,SlotNum,SkillRankID1,"
                  "SkillRankPoint1,SkillRankID2,SkillRankPoint2,isUsed)"
                  "values(NULL,?,?,?,?,?,?,?,0)",
                  values, nullptr)) {
      return 1;  // the transaction ends without a commit: nothing is stored
    }
    // An imported mark counts only while no charm is marked. If the player already uses one, it
    // stays; if not, the first imported charm with InUse gets the mark and later ones find it
    // taken. This must directly follow the insert, because last_insert_rowid() names the
    // connection's latest inserted row, which equals ID here.
    if (charm.InUse && !Run(Connection::UserData,
                            "update DefStone set isUsed = 1 where ID = last_insert_rowid() and "
                            "not exists (select 1 from DefStone where isUsed = 1)",
                            nullptr)) {
      return 1;
    }
  }
  return ReturnCode(Checked(Connection::UserData, transaction.Commit(), true));
}

// Rewrites a charm's texts and numbers after the same checks as for a new one. isUsed is not among
// the columns set, so a charm in use stays in use while it is edited.
int CMatchDatabase::UpdateDefStone(int id, const std::string& name, const std::string& gradeName,
                                   const std::string& slotText, const std::string& skill1Name,
                                   const std::string& points1Text, const std::string& skill2Name,
                                   const std::string& points2Text) {
  std::vector<SqlValue> values;
  if (!CharmValues(name, gradeName, slotText, skill1Name, points1Text, skill2Name, points2Text,
                   values)) {
    return 1;
  }
  // The id goes last because the placeholder in "where ID = ?" is the eighth, after the seven
  // values from CharmValues.
  values.emplace_back(static_cast<long long>(id));
  return ReturnCode(RunBound(Connection::UserData,
                             "update DefStone set Name = ?, StoneLevel = ?, SlotNum = ?, "
                             "SkillRankID1 = ?, SkillRankPoint1 = ?, SkillRankID2 = ?, "
                             "SkillRankPoint2 = ? where ID = ?",
                             values, nullptr));
}

// ---- Fixed and excluded armour ----

int CMatchDatabase::GetFixedList(CQueryResult& result) {
  return ReturnCode(Run(Connection::UserData, "select * from FixedList", &result));
}

int CMatchDatabase::GetExceptList(CQueryResult& result) {
  return ReturnCode(Run(Connection::UserData, "select * from ExceptList", &result));
}

int CMatchDatabase::ReadFixedList(std::vector<ListedPiece>& pieces) {
  return ReadRows(*this, &CMatchDatabase::GetFixedList, &ListedPiecesOf, pieces);
}

int CMatchDatabase::ReadExceptList(std::vector<ListedPiece>& pieces) {
  return ReadRows(*this, &CMatchDatabase::GetExceptList, &ListedPiecesOf, pieces);
}

// Sets flags[part] to 1 for each part that has at least one fixed piece. With a single row of
// EquipPart 2 the result is 0, 0, 1 and 0 for the rest. Rows whose part lies outside the range are
// not looked at.
int CMatchDatabase::GetFixedParts(std::array<int, kPartCount>& flags) {
  flags.fill(0);
  for (int part = 0; part < kPartCount; ++part) {
    CQueryResult rows;
    if (!RunBound(Connection::UserData, "select * from FixedList where EquipPart = ?",
                  {Number(part)}, &rows)) {
      // The parts not yet asked about keep the 0 from the fill above, so flags is complete only
      // when the method returns 0.
      return 1;
    }
    flags[part] = rows.Empty() ? 0 : 1;
  }
  return 0;
}

int CMatchDatabase::IsExcluded(int part, const std::string& idText) {
  CQueryResult anyRow;
  if (!RunBound(Connection::UserData, "select * from ExceptList where EquipPart = ?",
                {Number(part)}, &anyRow)) {
    return 1;
  }
  // A part without any excluded piece is settled by the first query, and idText is then not
  // converted.
  if (anyRow.Empty()) return 0;
  CQueryResult pieceRow;
  if (!RunBound(Connection::UserData,
                "select * from ExceptList where EquipPart = ? and EquipID = ?",
                {Number(part), Number(AtoI(idText))}, &pieceRow)) {
    return 1;
  }
  return pieceRow.Empty() ? 0 : 1;
}

// Puts one piece on listTable and takes it off otherTable, which keeps a piece from being on both
// lists. The public wrappers choose the order of the two names.
int CMatchDatabase::AddToList(const char* listTable, const char* otherTable, int part, int id) {
  if (!IsOpen(Connection::UserData)) return ReturnCode(FailWithoutConnection(true));
  // The table names are the store's own; the piece is bound.
  const std::vector<SqlValue> piece{Number(part), Number(id)};
  CQueryResult existing;
  if (!RunBound(Connection::UserData,
                std::string("select * from ") + listTable + " where EquipPart = ? and EquipID = ?;",
                piece, &existing)) {
    return 1;
  }
  // A piece that is already listed counts as success and is not inserted twice; no transaction is
  // begun.
  if (!existing.Empty()) return 0;
  // Moving a piece from the other list: it is never left on neither.
  sqlite::Transaction transaction = BeginChange();
  // The delete may match no row, which is the usual case of a piece that was on neither list; SQL
  // does not treat that as an error, and the insert follows.
  return ReturnCode(
      Checked(Connection::UserData, transaction.Began(), true) &&
      RunBound(Connection::UserData,
               std::string("delete from ") + otherTable + " where EquipPart = ? and EquipID = ?;",
               piece, nullptr) &&
      RunBound(Connection::UserData,
               std::string("insert into ") + listTable + "(EquipPart,EquipID)values(?,?)", piece,
               nullptr) &&
      Checked(Connection::UserData, transaction.Commit(), true));
}

// Runs change for each piece inside one transaction and reports by how many rows listTable grew or
// shrank. Counting the table before and after leaves out pieces that made no difference: adding 3
// pieces to 10 rows, one of them already there, gives 12 and so 2. If any step fails, nothing is
// kept.
int CMatchDatabase::ChangeListCounted(const char* listTable, const std::vector<ListedPiece>& pieces,
                                      const std::function<bool(const ListedPiece&)>& change,
                                      int* changed) {
  if (!IsOpen(Connection::UserData)) return ReturnCode(FailWithoutConnection(true));
  // The table names are the store's own; the pieces are bound.
  const std::string count = std::string("select count(*) as N from ") + listTable;
  sqlite::Transaction transaction = BeginChange();
  CQueryResult before, after;
  bool done = Checked(Connection::UserData, transaction.Began(), true) &&
              Run(Connection::UserData, count, &before);
  // After a failure the remaining pieces are skipped, and so are the second count and the commit
  // below.
  for (const ListedPiece& piece : pieces) {
    if (!done) break;
    done = change(piece);
  }
  // The second count has to come before the commit: inside the transaction no other connection's
  // write can come between the changes and the count.
  done = done && Run(Connection::UserData, count, &after) &&
         Checked(Connection::UserData, transaction.Commit(), true);
  // The number is written only after a successful commit and only if the caller passed a pointer;
  // otherwise the caller's variable keeps its value. The absolute difference serves both
  // directions, so 10 rows going down to 7 also gives 3.
  if (done && changed && before.MoveNext() && after.MoveNext()) {
    *changed = std::abs(after.GetInt("N") - before.GetInt("N"));
  }
  return ReturnCode(done);
}

// The bulk form of AddToList, with the test for an existing row moved into the insert itself. A
// piece that occurs twice in pieces is therefore inserted once.
int CMatchDatabase::AddManyToList(const char* listTable, const char* otherTable,
                                  const std::vector<ListedPiece>& pieces, int* changed) {
  const std::string take =
      std::string("delete from ") + otherTable + " where EquipPart = ? and EquipID = ?";
  // The four placeholders take part and id twice: first as the values to insert, then for the
  // search in the same table.
  const std::string put = std::string("insert into ") + listTable +
                          "(EquipPart,EquipID) select ?, ? where not exists (select 1 from " +
                          listTable + " where EquipPart = ? and EquipID = ?)";
  // The lambda refers to the local SQL texts, which is valid because ChangeListCounted calls it
  // only before returning.
  return ChangeListCounted(
      listTable, pieces,
      [&](const ListedPiece& piece) {
        const long long part = piece.Part, id = piece.Id;
        return RunBound(Connection::UserData, take, {part, id}, nullptr) &&
               RunBound(Connection::UserData, put, {part, id, part, id}, nullptr);
      },
      changed);
}

// Removes the given pieces in one transaction. A piece that is not listed matches no row and adds
// nothing to changed.
int CMatchDatabase::DeleteManyFromList(const char* listTable,
                                       const std::vector<ListedPiece>& pieces, int* changed) {
  const std::string remove =
      std::string("delete from ") + listTable + " where EquipPart = ? and EquipID = ?";
  return ChangeListCounted(
      listTable, pieces,
      [&](const ListedPiece& piece) {
        return RunBound(Connection::UserData, remove, {Number(piece.Part), Number(piece.Id)},
                        nullptr);
      },
      changed);
}

int CMatchDatabase::AddManyToFixedList(const std::vector<ListedPiece>& pieces, int* changed) {
  return AddManyToList("FixedList", "ExceptList", pieces, changed);
}

int CMatchDatabase::AddManyToExceptList(const std::vector<ListedPiece>& pieces, int* changed) {
  return AddManyToList("ExceptList", "FixedList", pieces, changed);
}

int CMatchDatabase::DeleteManyFromFixedList(const std::vector<ListedPiece>& pieces, int* changed) {
  return DeleteManyFromList("FixedList", pieces, changed);
}

int CMatchDatabase::DeleteManyFromExceptList(const std::vector<ListedPiece>& pieces, int* changed) {
  return DeleteManyFromList("ExceptList", pieces, changed);
}

int CMatchDatabase::AddToFixedList(int part, int id) {
  return AddToList("FixedList", "ExceptList", part, id);
}

int CMatchDatabase::AddToExceptList(int part, int id) {
  return AddToList("ExceptList", "FixedList", part, id);
}

// Only this list is touched: a piece taken off it does not move to the excluded list.
int CMatchDatabase::DeleteFromFixedList(int part, int id) {
  return ReturnCode(RunBound(Connection::UserData,
                             "delete from FixedList where EquipPart = ? and EquipID = ?",
                             {Number(part), Number(id)}, nullptr));
}

int CMatchDatabase::DeleteFromExceptList(int part, int id) {
  return ReturnCode(RunBound(Connection::UserData,
                             "delete from ExceptList where EquipPart = ? and EquipID = ?",
                             {Number(part), Number(id)}, nullptr));
}

// Empties the whole table in a single statement, which SQLite carries out entirely or not at all,
// so no explicit transaction is used.
int CMatchDatabase::ClearFixedList() {
  return ReturnCode(Run(Connection::UserData, "delete from FixedList", nullptr));
}

int CMatchDatabase::ClearExceptList() {
  return ReturnCode(Run(Connection::UserData, "delete from ExceptList", nullptr));
}

// ---- Saved builds ----

int CMatchDatabase::GetAllFavorMatches(CQueryResult& result) {
  return ReturnCode(Run(Connection::UserData, "select * from FavorMatch;", &result));
}

int CMatchDatabase::ReadFavorMatches(std::vector<SavedBuildRow>& builds) {
  return ReadRows(*this, &CMatchDatabase::GetAllFavorMatches, &SavedBuildRowsOf, builds);
}

int CMatchDatabase::DeleteFavorMatch(int id) {
  return ReturnCode(
      RunBound(Connection::UserData, "delete from FavorMatch where ID = ?", {Number(id)}, nullptr));
}

// Stores a build under a new id. The charm is copied by its values, not by its ID in DefStone, so
// later changing or deleting that charm leaves the build as it was saved.
int CMatchDatabase::AddFavorMatch(const std::string& name, const std::string& remark,
                                  const std::array<std::string, kPartCount>& equipIds,
                                  const StoneSpec& stone, int weaponSlotNum, int sex,
                                  int occupation, const DecoPlanEntries& plan) {
  // Values are bound by position, so the order in which they are appended is the column order of
  // the insert: name, remark, the five pieces from head to leg, the charm's grade, the eight
  // numbers of the loop, then the decoration text, 17 in all. A new column needs its place in
  // both.
  std::vector<SqlValue> values{name, remark};
  for (const std::string& id : equipIds) values.emplace_back(static_cast<long long>(AtoI(id)));
  values.emplace_back(static_cast<long long>(AtoI(stone.StoneLevel)));
  for (int number : {stone.SlotNum, stone.SkillRankID1, stone.SkillRankPoint1, stone.SkillRankID2,
                     stone.SkillRankPoint2, weaponSlotNum, sex, occupation}) {
    values.emplace_back(static_cast<long long>(number));
  }
  values.emplace_back(FormatDecoProposal(plan));
  return ReturnCode(RunBound(Connection::UserData,
                             "insert into FavorMatch(ID,Name,Remark,HeadEquipID,BodyEquipID,"
                             "ArmEquipID,WstEquipID,LegEquipID,DefStoneLevel,DefStoneSlotNum,"
                             "StoneSkillRank1ID,StoneSkillRank1Point,StoneSkillRank2ID,"
                             "StoneSkillRank2Point,WeaponSlotNum,UseSex,UseOccupation,DecoProposal)"
                             "values(NULL,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                             values, nullptr));
}

}  // namespace vexa
