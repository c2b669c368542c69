#include "store/catalogue.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "store/atoi.h"
#include "store/catalogue_columns.h"
#include "store/encoding.h"
#include "store/gbk_literals.h"
#include "store/match_database.h"
#include "store/value_ranges.h"

namespace vexa {
namespace {

namespace col = catalogue_columns;

}  // namespace

ArmourPiece ArmourPieceOf(const CQueryResult& row, Utf8ToLocalConverter& toLocal) {
  ArmourPiece piece;
  piece.Id = row.GetInt(col::kId);
  piece.Name = row.GetField(col::kName);
  toLocal.Convert(piece.Name);
  piece.RareLevel = row.GetInt(col::kRareLevel);
  piece.SlotNum = row.GetInt(col::kSlotNum);
  for (size_t k = 0; k < piece.Skills.size(); ++k) {
    piece.Skills[k] = {row.GetInt(col::kEquipSkillIds[k]),
                       row.GetInt(col::kEquipSkillPoints[k], kPointsRange)};
  }
  piece.OriginDef = row.GetInt(col::kOriginDef, kDefenceRange);
  piece.FinalDef = row.GetInt(col::kFinalDef, kDefenceRange);
  for (int r = 0; r < kResistanceCount; ++r) {
    piece.Resistances[r] = row.GetInt(col::kResistances[r], kResistanceRange);
  }
  for (size_t m = 0; m < piece.Materials.size(); ++m) {
    piece.Materials[m] = {row.GetInt(col::kMaterialIds[m]),
                          row.GetInt(col::kMaterialNums[m], kMaterialCountRange)};
  }
  piece.Occupatant = row.GetInt(col::kOccupatant);
  piece.UseSex = row.GetInt(col::kUseSex);
  return piece;
}

namespace {

Decoration ReadDecoration(const CQueryResult& row) {
  Decoration deco;
  deco.Id = row.GetInt(col::kId);
  deco.Name = row.GetField(col::kName);
  deco.SlotNum = row.GetInt(col::kSlotNum);
  for (size_t k = 0; k < deco.Skills.size(); ++k) {
    deco.Skills[k] = {row.GetInt(col::kDecoSkillIds[k]),
                      row.GetInt(col::kDecoSkillPoints[k], kPointsRange)};
  }
  return deco;
}

// The first element whose Id written in decimal is `idText`, or nullptr.
template <typename T>
const T* FirstWithIdText(const std::vector<T>& items, const std::string& idText) {
  // Texts are compared, not numbers, so "07" does not find ID 7, though AtoI would read it as 7.
  for (const T& item : items) {
    if (std::to_string(item.Id) == idText) return &item;
  }
  return nullptr;
}

// The first element whose Name is `name`, or nullptr.
template <typename T>
const T* FirstWithName(const std::vector<T>& items, const std::string& name) {
  for (const T& item : items) {
    if (item.Name == name) return &item;
  }
  return nullptr;
}

// The first element whose Id is `id`, or nullptr.
template <typename T>
const T* FirstWithId(const std::vector<T>& items, int id) {
  for (const T& item : items) {
    if (item.Id == id) return &item;
  }
  return nullptr;
}

}  // namespace

bool ReachesNearer(long long total, long long need, long long& nearest) {
  if (need * total <= 0) return false;  // a threshold of the other sign, or no points
  // With a total of 17, a threshold of 10 gives 7, 15 gives 2 and replaces it, and 20 gives -3,
  // which the next test refuses. For negative skills both signs flip: a total of -12 against -10
  // gives -2, and -2 times -10 is positive, so the threshold counts as reached.
  const long long diff = total - need;
  if (diff * need < 0) return false;  // not reached
  // A tie is refused, so of two equally near thresholds the earlier one stays. A threshold met
  // exactly gives 0, which no later one can replace.
  if (std::llabs(diff) >= std::llabs(nearest)) return false;
  nearest = diff;
  return true;
}

int ArmourPiece::PointsIn(int system) const {
  int points = 0;
  for (const SystemPoints& skill : Skills) {
    // There is no early exit, so that a later entry for the same system overwrites an earlier one.
    if (skill.System == system) points = skill.Points;
  }
  return points;
}

// Rows are added without clearing anything first, so call this once per object, before other
// threads read it. A failed query flags its table, and the remaining tables are still read.
void GameCatalogue::Load(CMatchDatabase& db) {
  auto failed = [this](CatalogueTable table) { unread_[static_cast<size_t>(table)] = true; };
  if (!db.IsOpen(Connection::Catalogue)) {
    // The failed open was reported; reading each table would only fail again.
    unread_.fill(true);
    return;
  }
  Utf8ToLocalConverter toLocal;
  for (int part = 0; part < kPartCount; ++part) {
    CQueryResult rows;
    if (db.GetEquipTable(part, rows) != 0) failed(CatalogueTable::Armour);
    while (rows.MoveNext()) {
      pieces_[part].push_back(ArmourPieceOf(rows, toLocal));
      // Positions are stored rather than pointers, because push_back may move the records. emplace
      // ignores an ID already present: with rows of ID 5, 8 and 5, the index keeps position 0 for
      // 5, while Pieces lists all three.
      pieceIndex_[part].emplace(pieces_[part].back().Id, pieces_[part].size() - 1);
    }
  }

  CQueryResult decos;
  if (db.GetAllDecos(decos) != 0) failed(CatalogueTable::Decorations);
  while (decos.MoveNext()) decorations_.push_back(ReadDecoration(decos));

  CQueryResult skills;
  if (db.GetAllSkills(skills) != 0) failed(CatalogueTable::Skills);
  while (skills.MoveNext()) {
    // The values are assigned by position, and Skill starts with its name, whereas systems, grades
    // and materials start with the ID.
    skills_.push_back({skills.GetField(col::kName), skills.GetInt(col::kSkillRankId),
                       skills.GetInt(col::kSkillRankPoint, kPointsRange),
                       skills.GetField(col::kKeyWord)});
  }

  CQueryResult systems;
  if (db.GetAllSkillRanks(systems) != 0) failed(CatalogueTable::SkillSystems);
  while (systems.MoveNext()) {
    systems_.push_back(
        {systems.GetInt(col::kId), systems.GetField(col::kName), systems.GetField(col::kKeyWord)});
  }

  CQueryResult grades;
  if (db.GetAllDefStoneLevels(grades) != 0) failed(CatalogueTable::CharmGrades);
  while (grades.MoveNext()) {
    grades_.push_back({grades.GetInt(col::kId), grades.GetField(col::kName)});
  }

  CQueryResult materials;
  if (db.GetAllMaterials(materials) != 0) failed(CatalogueTable::Materials);
  while (materials.MoveNext()) {
    materials_.push_back({materials.GetInt(col::kId), materials.GetField(col::kName)});
  }
}

bool GameCatalogue::WasRead(CatalogueTable table) const {
  return !unread_[static_cast<size_t>(table)];
}

const std::vector<ArmourPiece>& GameCatalogue::Pieces(int part) const {
  // Static, so that the reference returned for an invalid part stays valid after the call.
  static const std::vector<ArmourPiece> kNone;
  return part >= 0 && part < kPartCount ? pieces_[part] : kNone;
}

const ArmourPiece* GameCatalogue::FindPiece(int part, int id) const {
  if (part < 0 || part >= kPartCount) return nullptr;
  auto found = pieceIndex_[part].find(id);  // emplace kept the first row of each ID
  return found == pieceIndex_[part].end() ? nullptr : &pieces_[part][found->second];
}

const Decoration* GameCatalogue::FindDecoration(int id) const {
  return FirstWithId(decorations_, id);
}

const SkillSystem* GameCatalogue::FindSkillSystem(int id) const {
  return FirstWithId(systems_, id);
}

const SkillSystem* GameCatalogue::FindSkillSystemByIdText(const std::string& idText) const {
  return FirstWithIdText(systems_, idText);
}

const CharmGrade* GameCatalogue::FindCharmGradeByIdText(const std::string& idText) const {
  return FirstWithIdText(grades_, idText);
}

const SkillSystem* GameCatalogue::FindSkillSystemByName(const std::string& name) const {
  return FirstWithName(systems_, name);
}

const CharmGrade* GameCatalogue::FindCharmGradeByName(const std::string& name) const {
  return FirstWithName(grades_, name);
}

const Skill* GameCatalogue::FindSkill(const std::string& name) const {
  return FirstWithName(skills_, name);
}

const CharmGrade* GameCatalogue::FindCharmGrade(int id) const { return FirstWithId(grades_, id); }

const Skill* GameCatalogue::ActiveSkill(int system, long long points) const {
  // Within the int range, the products in ReachesNearer fit in a long long.
  const long long total = std::clamp<long long>(points, INT_MIN, INT_MAX);
  long long nearest = 100;
  const Skill* chosen = nullptr;
  for (const Skill& skill : skills_) {
    if (skill.System == system && ReachesNearer(total, skill.Threshold, nearest)) chosen = &skill;
  }
  return chosen;
}

std::string GameCatalogue::MaterialName(int id) const {
  // Checked first, so that a table that failed to load is not mistaken for one that lacks this ID.
  if (!WasRead(CatalogueTable::Materials)) return "error";
  const Material* material = FirstWithId(materials_, id);
  return material ? material->Name : std::string("未知");
}

}  // namespace vexa
