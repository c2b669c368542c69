/*
 * Turns stored charms into display rows and checks whether a charm typed in as texts is already
 * owned. Both paths resolve names and IDs through the catalogue: the rows go from stored ID to
 * name, the comparison from entered name to ID. Neither writes to the store.
 */
#include "views/charm_storage.h"

#include "store/atoi.h"
#include "store/catalogue.h"
#include "store/gbk_literals.h"
#include "store/match_database.h"

namespace vexa {
namespace {

// The name of the skill system whose ID reads as `idText`; the text itself when none has it,
// and "无" for "0".
std::string SystemNameOf(const GameCatalogue& catalogue, const std::string& idText) {
  if (const SkillSystem* system = catalogue.FindSkillSystemByIdText(idText)) return system->Name;
  return idText == "0" ? std::string("无") : idText;
}

}  // namespace

int ReadCharmRows(CMatchDatabase& db, std::vector<CharmRow>& rows) {
  rows.clear();
  std::vector<StoredCharm> stored;
  // The result is held back and returned after the loop, which builds rows from whatever the read
  // delivered.
  const int failed = db.ReadCharms(stored);
  const GameCatalogue& catalogue = db.Catalogue();
  for (StoredCharm& charm : stored) {
    CharmRow row;
    row.ShownName = (charm.InUse ? "*" : "") + charm.Name;
    const CharmGrade* grade = catalogue.FindCharmGradeByIdText(charm.Stone.StoneLevel);
    row.Grade = grade ? grade->Name : charm.Stone.StoneLevel;
    row.Skill1 = SystemNameOf(catalogue, charm.Skill1Text);
    row.Skill2 = SystemNameOf(catalogue, charm.Skill2Text);
    // Moved last, since the shown name, grade and skill texts above are still read from this
    // charm.
    row.Charm = std::move(charm);
    rows.push_back(std::move(row));
  }
  return failed;
}

const StoredCharm* FindEqualCharm(const GameCatalogue& catalogue, const CharmTexts& entered,
                                  const std::vector<StoredCharm>& owned, int exceptId) {
  const CharmGrade* grade = catalogue.FindCharmGradeByName(entered.Grade);
  if (!grade) return nullptr;
  auto systemOf = [&catalogue](const std::string& name) {
    const SkillSystem* system = catalogue.FindSkillSystemByName(name);
    // A name that no system bears becomes ID 0, the value that also stands for no skill.
    return system ? system->Id : 0;
  };
  // The entered charm takes the stored form, so that one comparison covers grade, slots, systems
  // and points together.
  const StoneSpec stone{std::to_string(grade->Id), AtoI(entered.Slots),
                        systemOf(entered.Skill1),  AtoI(entered.Points1),
                        systemOf(entered.Skill2),  AtoI(entered.Points2)};
  for (const StoredCharm& charm : owned) {
    // Lets a charm being edited be compared with the others without matching itself.
    if (charm.Id == exceptId) continue;
    // The stored grade as a number: "03" is grade 3 as the search reads it.
    StoneSpec mine = charm.Stone;
    // Done on a copy, leaving the owned charm's text as it was. Both grades have then passed
    // through to_string, so equal numbers give equal texts.
    mine.StoneLevel = std::to_string(AtoI(mine.StoneLevel));
    if (mine == stone) return &charm;
  }
  return nullptr;
}

std::string CharmStorageHint(bool empty) {
  return empty ? "现在守护石仓库为空，请添加你的守护石" : "名字前面带*的守护石将在配装时使用";
}

}  // namespace vexa
