#include "views/saved_builds.h"

#include "store/atoi.h"
#include "store/catalogue.h"
#include "store/gbk_literals.h"
#include "store/match_database.h"

namespace vexa {
namespace {

// Unlike the charm column of the results table, a grade or skill system the catalogue lacks
// reads as the empty text here, and the numbers are shown as stored.
std::string SavedCharmText(const GameCatalogue& catalogue, const SavedBuildRow& row) {
  if (row.Stone.StoneLevel == "0") return "无";
  const CharmGrade* found = catalogue.FindCharmGradeByIdText(row.Stone.StoneLevel);
  const std::string grade = found ? found->Name : std::string();
  auto systemName = [&catalogue](int id) {
    const SkillSystem* system = catalogue.FindSkillSystem(id);
    return system ? system->Name : std::string();
  };
  return grade + "(" + row.SlotText + "," + systemName(row.Stone.SkillRankID1) + ":" +
         row.Points1Text + "," + systemName(row.Stone.SkillRankID2) + ":" + row.Points2Text + ")";
}

}  // namespace

int ReadSavedBuilds(CMatchDatabase& db, std::vector<SavedBuild>& builds) {
  builds.clear();
  CQueryResult stored;
  const int failed = db.GetAllFavorMatches(stored);
  const GameCatalogue& catalogue = db.Catalogue();
  for (SavedBuildRow& row : SavedBuildRowsOf(stored)) {
    SavedBuild build;
    for (int part = 0; part < kPartCount; ++part) {
      const ArmourPiece* piece = catalogue.FindPiece(part, AtoI(row.EquipIDs[part]));
      build.Pieces[part] = piece ? piece->Name : std::string("任意");
    }
    build.CharmText = SavedCharmText(catalogue, row);
    for (const DecoProposalItem& item : ParseDecoProposalItems(row.DecoProposal)) {
      build.Plan.push_back(item.Entry);
      const Decoration* deco = catalogue.FindDecoration(item.Entry.DecoId());
      if (!deco) continue;
      build.DecoText +=
          deco->Name + (item.Entry.IsInBody() ? "(身)" : "") + "*" + item.CountText + " ";
    }
    if (build.Plan.empty()) build.DecoText = "空";
    build.Row = std::move(row);
    builds.push_back(std::move(build));
  }
  return failed;
}

BuildSpec SavedBuildSpec(const SavedBuild& build) {
  return {build.Row.EquipIDs, build.Row.Stone,  build.Row.WeaponSlotNum,
          &build.Plan,        build.Row.UseSex, build.Row.UseOccupation};
}

}  // namespace vexa
