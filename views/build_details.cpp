/*
 * Composes the skill table and the texts that describe a build. The page view and the copied text
 * both summarise the build and share Description, where the wording picks labels and a non-null
 * CopyLines adds the weapon and charm lines and the body marks. ComposeNeedsText makes a shorter
 * text and only places the decorations, without summarising the whole build.
 */
#include "views/build_details.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "store/catalogue.h"
#include "store/gbk_literals.h"
#include "views/results.h"

namespace vexa {
namespace {

std::string Num(long long value) { return std::to_string(value); }

// Largest absolute total first, two systems to a row; equal ones keep their order of first
// appearance.
std::vector<SkillTotalRow> SkillRows(const GameCatalogue& catalogue, const Totals& skills) {
  // The sort compares magnitudes and ignores the sign: A:5, B:-10, C:-5 becomes B, A, C, with A
  // still before C because the sort is stable.
  auto ordered = skills.Entries();
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    return std::llabs(a.second) > std::llabs(b.second);
  });
  auto systemName = [&catalogue](int id) {
    const SkillSystem* system = catalogue.FindSkillSystem(id);
    // An unknown system gets an empty name but keeps its place, so its points still show; the
    // share form drops such a system instead.
    return system ? system->Name : std::string();
  };
  std::vector<SkillTotalRow> rows;
  // Five systems give three rows, the last with Name2 and Value2 left unset.
  for (size_t i = 0; i < ordered.size(); i += 2) {
    SkillTotalRow row;
    row.Name1 = systemName(ordered[i].first);
    row.Value1 = Num(ordered[i].second);
    if (i + 1 < ordered.size()) {
      row.Name2 = systemName(ordered[i + 1].first);
      row.Value2 = Num(ordered[i + 1].second);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// What a copied description adds: the weapon and charm lines and the body marks.
struct CopyLines {
  std::string Weapon;
  std::string Charm;
};

// The wording changes only the defence label and how a part without a piece reads; everything else
// is common to both pages.
std::string Description(const GameCatalogue& catalogue, const Build& build,
                        const BuildSummary& summary, DetailsWording wording,
                        const CopyLines* copy = nullptr) {
  const bool favourites = wording == DetailsWording::FavouritesPage;
  std::string d;
  d += build.Sex == 1 ? "■男／" : "■女／";
  d += build.Occupation == 1 ? "枪手■\r\n" : "剑士■\r\n";
  if (copy) d += copy->Weapon + "\r\n" + copy->Charm + "\r\n";
  d += "闲置孔数：" + Num(summary.FreeSlots()) + "\r\n";
  d += (favourites ? "初始防御：" : "初始防御力：") + Num(summary.Armour.Defence) + "\r\n";
  for (int part = 0; part < kPartCount; ++part) {
    const ArmourPiece* piece = summary.Armour.Pieces[part];
    std::string name = piece ? piece->Name : std::string();
    // A part without a piece reads "无[0]" on the matching page but just "[0]" on the favourites
    // page. A piece whose name is empty reads "无" on both.
    if (name.empty() && !(favourites && !piece)) name = "无";
    d += PartLabel(part) + "：" + name + "[" + Num(piece ? piece->SlotNum : 0) + "]\r\n";
  }
  d += "\r\n装饰品：";
  for (const PlacedDecoration& placed : summary.Decorations.Items) {
    // The mark has ASCII parentheses, unlike the share form's full-width ones, so PlanOf in
    // shared_texts.cpp would not recognise it.
    const bool marked = copy && placed.Entry.IsInBody();
    d += placed.Deco->Name + (marked ? "(身)*" : "*") + Num(placed.Entry.Count) + "  ";
  }
  d += "\r\n";
  d += "\r\n";
  for (int r = 0; r < kResistanceCount; ++r) {
    // The gap is skipped for resistance 0, so it stands between entries only.
    d += (r ? "   " : "") + ResistanceLabel(r) + "：" + Num(summary.Armour.Resistances[r]);
  }
  d += " \r\n";
  d += "\r\n";
  for (const std::string& skill : summary.ActiveSkills) d += skill + "\r\n";
  d += "\r\n";
  for (const auto& [id, count] : summary.Materials.Entries()) {
    d += catalogue.MaterialName(id) + "*" + Num(count) + "\r\n";
  }
  d += "\r\n";
  return d;
}

// A charm name passed along with a build that has no charm is ignored, and the line then holds the
// result of CharmText alone.
CopyLines LinesOfCopy(const GameCatalogue& catalogue, const Build& build,
                      const std::string& charmName) {
  const std::string charm = CharmText(catalogue, build.Charm);
  const bool named = HasCharm(build.Charm) && !charmName.empty();
  return {"武器孔：" + Num(build.WeaponSlots),
          "守护石：" + (named ? charmName + " " : std::string()) + charm};
}

}  // namespace

std::string ComposeCopyText(const GameCatalogue& catalogue, const Build& build,
                            const std::string& charmName) {
  const BuildSummary summary = SummarizeBuild(catalogue, build, PieceOrder::BodyFirst);
  const CopyLines copy = LinesOfCopy(catalogue, build, charmName);
  // Description uses the pointer only while it runs, so the address of a local is enough.
  return Description(catalogue, build, summary, DetailsWording::MatchingPage, &copy);
}

std::string ComposeNeedsText(const GameCatalogue& catalogue, const Build& build,
                             const std::string& charmName) {
  const CopyLines copy = LinesOfCopy(catalogue, build, charmName);
  std::string decorations;
  // Two spaces go between the items here, whereas Description puts them after each one, the last
  // included.
  for (const PlacedDecoration& placed : PlaceDecorations(catalogue, build.Plan).Items) {
    decorations += (decorations.empty() ? "" : "  ") + placed.Deco->Name +
                   (placed.Entry.IsInBody() ? "(身)*" : "*") + Num(placed.Entry.Count);
  }
  return copy.Weapon + "\r\n" + copy.Charm + "\r\n装饰品：" +
         (decorations.empty() ? std::string("空") : decorations);
}

BuildDetails ComposeBuildDetails(const GameCatalogue& catalogue, const Build& build,
                                 DetailsWording wording) {
  const BuildSummary summary = SummarizeBuild(catalogue, build, PieceOrder::BodyFirst);
  // The rows and the description come from the same summary, so their totals cannot disagree.
  return {SkillRows(catalogue, summary.Skills), Description(catalogue, build, summary, wording)};
}

}  // namespace vexa
