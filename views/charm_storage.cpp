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
  const int failed = db.ReadCharms(stored);
  const GameCatalogue& catalogue = db.Catalogue();
  for (StoredCharm& charm : stored) {
    CharmRow row;
    row.ShownName = (charm.InUse ? "*" : "") + charm.Name;
    const CharmGrade* grade = catalogue.FindCharmGradeByIdText(charm.Stone.StoneLevel);
    row.Grade = grade ? grade->Name : charm.Stone.StoneLevel;
    row.Skill1 = SystemNameOf(catalogue, charm.Skill1Text);
    row.Skill2 = SystemNameOf(catalogue, charm.Skill2Text);
    row.Charm = std::move(charm);
    rows.push_back(std::move(row));
  }
  return failed;
}

std::string CharmStorageHint(bool empty) {
  return empty ? "现在守护石仓库为空，请添加你的守护石" : "名字前面带*的守护石将在配装时使用";
}

}  // namespace vexa
