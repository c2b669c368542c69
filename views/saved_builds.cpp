/*
 * Turns stored favourite rows into the values and column texts that a front end lists, and writes
 * a build back as a new row. A read collects the raw rows first and then moves each into the
 * conversion, so a list entry owns its row, its decoded build and its texts. The skill pick works
 * from a build's summed points and needs no stored row.
 */
#include "views/saved_builds.h"

#include <algorithm>

#include "engine/match_condition.h"
#include "store/catalogue.h"
#include "store/gbk_literals.h"
#include "store/match_database.h"
#include "views/build_summary.h"
#include "views/charm_text.h"

namespace vexa {
namespace {

// Unlike the charm column of the results table, a grade or skill system the catalogue lacks
// reads as the empty text here, and the numbers are shown as stored.
std::string SavedCharmText(const GameCatalogue& catalogue, const SavedBuildRow& row) {
  if (!HasCharm(row.Stone)) return "无";
  const CharmNames names = NamesOfCharm(catalogue, row.Stone);
  return FormatCharm(names.GradeName(""), row.SlotText, names.System1Name(""), row.Points1Text,
                     names.System2Name(""), row.Points2Text);
}

}  // namespace

SavedBuild MakeSavedBuild(const GameCatalogue& catalogue, SavedBuildRow row) {
  SavedBuild build;
  build.Value.PieceIds = PieceIdsOf(row.EquipIDs);
  build.Value.Charm = row.Stone;
  build.Value.WeaponSlots = row.WeaponSlotNum;
  build.Value.Sex = row.UseSex;
  build.Value.Occupation = row.UseOccupation;
  const PieceSums armour = SumPieces(catalogue, build.Value.PieceIds);
  for (int part = 0; part < kPartCount; ++part) {
    build.Pieces[part] = armour.Pieces[part] ? armour.Pieces[part]->Name : std::string("任意");
  }
  build.CharmText = SavedCharmText(catalogue, row);
  // Items and plan entries are pushed in step, so entry 2 of the plan is item 2 of the text. The
  // next loop relies on this when it looks up a count by PlanIndex; skipping an item here would
  // pair names with the wrong counts.
  const std::vector<DecoProposalItem> items = ParseDecoProposalItems(row.DecoProposal);
  for (const DecoProposalItem& item : items) build.Value.Plan.push_back(item.Entry);
  // The counts are shown as the DecoProposal text wrote them.
  for (const PlacedDecoration& placed : PlaceDecorations(catalogue, build.Value.Plan).Items) {
    build.DecoText += placed.Deco->Name + (placed.Entry.IsInBody() ? "(身)" : "") + "*" +
                      items[placed.PlanIndex].CountText + " ";
  }
  // The test is on the plan, not on the text: if the placement returned nothing for a plan with
  // entries, the text would stay empty.
  if (build.Value.Plan.empty()) build.DecoText = "空";
  // Moved last, because the steps above still read the row.
  build.Row = std::move(row);
  return build;
}

int AddSavedBuild(CMatchDatabase& db, const std::string& name, const std::string& remark,
                  const Build& build) {
  std::array<std::string, kPartCount> ids;
  for (int part = 0; part < kPartCount; ++part) ids[part] = std::to_string(build.PieceIds[part]);
  return db.AddFavorMatch(name, remark, ids, build.Charm, build.WeaponSlots, build.Sex,
                          build.Occupation, build.Plan);
}

int ReadSavedBuilds(CMatchDatabase& db, std::vector<SavedBuild>& builds) {
  builds.clear();
  std::vector<SavedBuildRow> stored;
  const int failed = db.ReadFavorMatches(stored);
  for (SavedBuildRow& row : stored)
    builds.push_back(MakeSavedBuild(db.Catalogue(), std::move(row)));
  return failed;
}

std::vector<std::string> SkillsOfBuild(const GameCatalogue& catalogue, const Build& build) {
  struct Active {
    const Skill* Found;
    long long Points;
  };
  std::vector<Active> active;
  const BuildSummary summary = SummarizeBuild(catalogue, build);
  for (const auto& [system, points] : summary.Skills.Entries()) {
    const Skill* skill = catalogue.ActiveSkill(system, points);
    if (skill && skill->Threshold > 0) active.push_back({skill, points});
  }
  // Stable, so equal points keep the order of the totals: 10, 15, 10 becomes 15, the first 10, the
  // second 10. The cut below must follow the sort, or a strong skill late in the totals could be
  // lost.
  std::stable_sort(active.begin(), active.end(),
                   [](const Active& a, const Active& b) { return a.Points > b.Points; });
  std::vector<std::string> names;
  for (const Active& a : active) {
    if (names.size() == static_cast<size_t>(kMaxPickedSkills)) break;
    names.push_back(a.Found->Name);
  }
  return names;
}

}  // namespace vexa
