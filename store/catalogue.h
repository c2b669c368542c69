// The game catalogue as typed records: armour pieces, decorations, skill systems, skills, charm
// grades and materials, with the fields the system uses.
//
// The database object reads it once, right after it has opened test.db, through the catalogue
// queries (so their report rule applies), and it does not change afterwards: every thread may
// read it without a lock. Everything above the store reads catalogue data here, by field; the
// column names stay inside the store (store/catalogue_columns.h).
#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/shared_types.h"

namespace vexa {

class CMatchDatabase;

// Positive points in this skill system mark a body-doubling piece, which counts the body
// piece's skills in place of its own. No skill belongs to it.
constexpr int BODY_DOUBLER_SYSTEM = 100;

// Points in one skill system; System 0 means no skill.
struct SystemPoints {
  int System = 0;
  int Points = 0;
};

// A crafting material and how many are needed; Id 0 means none.
struct MaterialNeed {
  int Id = 0;
  int Count = 0;
};

struct ArmourPiece {
  int Id = 0;
  std::string Name;  // GBK (the catalogue keeps armour names in UTF-8)
  int RareLevel = 0;
  int SlotNum = 0;
  std::array<SystemPoints, 5> Skills{};
  int OriginDef = 0;
  int FinalDef = 0;  // the defence once fully upgraded
  std::array<int, kResistanceCount> Resistances{};
  std::array<MaterialNeed, 4> Materials{};
  int Occupatant = 0;  // 1: blade fighters only, 2: gunners only, otherwise both
  int UseSex = 0;      // 1: male only, 2: female only, otherwise both

  // The points in `system`; when two entries name it, the later one counts.
  int PointsIn(int system) const;
  bool IsBodyDoubler() const { return PointsIn(BODY_DOUBLER_SYSTEM) > 0; }
};

struct Decoration {
  int Id = 0;
  std::string Name;  // GBK
  int SlotNum = 0;   // the slot size it needs
  std::array<SystemPoints, 2> Skills{};
};

struct SkillSystem {
  int Id = 0;
  std::string Name;     // GBK
  std::string KeyWord;  // pinyin initials
};

// A skill is active at points >= Threshold when Threshold > 0, at points <= Threshold when it is
// negative (a negative skill), and never when it is 0.
struct Skill {
  std::string Name;  // GBK
  int System = 0;
  int Threshold = 0;
  std::string KeyWord;  // pinyin initials
};

struct CharmGrade {
  int Id = 0;
  std::string Name;  // GBK
};

struct Material {
  int Id = 0;
  std::string Name;  // GBK
};

// The rule by which a total activates a skill of its system: a threshold `need` with the total's
// sign that the total reaches is chosen over the nearest so far when it lies nearer. `nearest`
// starts at 100, so a threshold passed by 100 points or more is never chosen.
bool ReachesNearer(long long total, long long need, long long& nearest);

class CQueryResult;
class Utf8ToLocalConverter;

// The armour piece of the current row of an armour query (GetEquipTable, GetEquipById,
// SearchEquip), its name converted to GBK with `toLocal`.
ArmourPiece ArmourPieceOf(const CQueryResult& row, Utf8ToLocalConverter& toLocal);

enum class CatalogueTable { Armour, Decorations, Skills, SkillSystems, CharmGrades, Materials };

class GameCatalogue {
 public:
  // Reads every table through the catalogue queries of `db`, in this order: the five armour
  // tables, Deco, Skill, SkillRank, DefStoneLevel, Material. A failing query has reported itself
  // and leaves its table empty; when test.db could not be opened every table is left empty
  // without further messages. Numbers are read the way atoi reads them.
  void Load(CMatchDatabase& db);

  // False when a query of that table failed (for Armour: any of the five).
  bool WasRead(CatalogueTable table) const;

  // The pieces of a part in the catalogue's row order; empty for an invalid part.
  const std::vector<ArmourPiece>& Pieces(int part) const;
  // The first piece of the part with that ID, or nullptr.
  const ArmourPiece* FindPiece(int part, int id) const;

  // In the catalogue's row order.
  const std::vector<Decoration>& Decorations() const { return decorations_; }
  const Decoration* FindDecoration(int id) const;

  // Ordered by KeyWord.
  const std::vector<SkillSystem>& SkillSystems() const { return systems_; }
  const SkillSystem* FindSkillSystem(int id) const;
  // The first skill system whose ID written in decimal is `idText` (stored IDs are compared as
  // texts where the pages show them).
  const SkillSystem* FindSkillSystemByIdText(const std::string& idText) const;
  // The first skill system of that name (GBK), in the order above, or nullptr.
  const SkillSystem* FindSkillSystemByName(const std::string& name) const;

  // Ordered by KeyWord.
  const std::vector<Skill>& Skills() const { return skills_; }
  // The first skill of that name (GBK), or nullptr.
  const Skill* FindSkill(const std::string& name) const;

  // In the catalogue's row order.
  const std::vector<CharmGrade>& CharmGrades() const { return grades_; }
  const CharmGrade* FindCharmGrade(int id) const;
  const CharmGrade* FindCharmGradeByIdText(const std::string& idText) const;
  // The first grade of that name (GBK), or nullptr.
  const CharmGrade* FindCharmGradeByName(const std::string& name) const;

  // The material's name; "未知" when no material has that ID, "error" when the table could not
  // be read.
  std::string MaterialName(int id) const;

  // The skill of `system` that a total of `points` activates (ReachesNearer), of two equally
  // near the first in KeyWord order; nullptr when none. A total beyond the int range counts as
  // the nearest int, as a total written out and read back with atoi does.
  const Skill* ActiveSkill(int system, long long points) const;

 private:
  std::array<std::vector<ArmourPiece>, kPartCount> pieces_;
  std::array<std::unordered_map<int, size_t>, kPartCount> pieceIndex_;
  std::vector<Decoration> decorations_;
  std::vector<SkillSystem> systems_;
  std::vector<Skill> skills_;
  std::vector<CharmGrade> grades_;
  std::vector<Material> materials_;
  std::array<bool, 6> unread_{};
};

}  // namespace vexa
