/*
 * Compares two builds as rows of text, each with a flag telling whether the two sides differ. Both
 * builds are summarised first, then the rows go in a fixed order: pieces, values, weapon slots and
 * charm, skills, decorations, materials. A build's skill and material totals may lack an ID the
 * other has, so KeysOf joins the IDs of both sides and a missing entry reads as zero. Equality is
 * judged on the finished texts, not on IDs or numbers.
 */
#include "views/build_comparison.h"

#include <algorithm>

#include "store/catalogue.h"
#include "store/gbk_literals.h"
#include "store/shared_types.h"
#include "views/build_summary.h"
#include "views/results.h"

namespace vexa {
namespace {

// Null when the total has no such ID. The pointer leads into `totals` and lasts only as long as
// its entries stay put.
const Totals::Entry* Find(const Totals& totals, int id) {
  for (const auto& entry : totals.Entries()) {
    if (entry.first == id) return &entry;
  }
  return nullptr;
}

// The IDs of both totals, the first's order, then what only the second has.
std::vector<int> KeysOf(const Totals& first, const Totals& second) {
  std::vector<int> keys;
  for (const Totals* totals : {&first, &second}) {
    for (const auto& [id, amount] : totals->Entries()) {
      // The linear check keeps each ID once: 3, 7 in the first and 7, 5 in the second give 3, 7,
      // 5.
      if (std::find(keys.begin(), keys.end(), id) == keys.end()) keys.push_back(id);
    }
  }
  return keys;
}

std::string DecorationsText(const BuildSummary& summary) {
  std::string text;
  for (const PlacedDecoration& placed : summary.Decorations.Items) {
    text += (text.empty() ? "" : " ") + placed.Deco->Name +
            (placed.Entry.Key > 1000 ? "(身)" : "") + "*" + std::to_string(placed.Entry.Count);
  }
  return text.empty() ? "无" : text;
}

std::string SkillValue(const GameCatalogue& catalogue, const Totals& totals, int system) {
  const Totals::Entry* entry = Find(totals, system);
  const long long points = entry ? entry->second : 0;
  std::string text = std::to_string(points);
  // The catalogue is asked only when the build has an entry for the system. 10 points with an
  // active skill read as 10 and the skill's name in brackets, an absent system as just 0.
  if (const Skill* active = entry ? catalogue.ActiveSkill(system, points) : nullptr) {
    text += "（" + active->Name + "）";
  }
  return text;
}

}  // namespace

std::vector<ComparisonRow> CompareBuilds(const GameCatalogue& catalogue, const Build& first,
                                         const Build& second) {
  const BuildSummary a = SummarizeBuild(catalogue, first);
  const BuildSummary b = SummarizeBuild(catalogue, second);
  std::vector<ComparisonRow> rows;
  auto add = [&rows](ComparisonGroup group, std::string item, std::string one, std::string two) {
    // Has to come before the moves below, after which the two strings can no longer be relied on
    // to hold their text.
    const bool differs = one != two;
    rows.push_back({group, std::move(item), std::move(one), std::move(two), differs});
  };
  for (int part = 0; part < kPartCount; ++part) {
    auto name = [part](const BuildSummary& s) {
      return s.Armour.Pieces[part] ? s.Armour.Pieces[part]->Name : std::string("无");
    };
    add(ComparisonGroup::Pieces, PartLabel(part), name(a), name(b));
  }
  add(ComparisonGroup::Values, "初始防御", std::to_string(a.Armour.Defence),
      std::to_string(b.Armour.Defence));
  for (int r = 0; r < kResistanceCount; ++r) {
    add(ComparisonGroup::Values, ResistanceLabel(r), std::to_string(a.Armour.Resistances[r]),
        std::to_string(b.Armour.Resistances[r]));
  }
  add(ComparisonGroup::Values, "孔数", std::to_string(a.TotalSlots), std::to_string(b.TotalSlots));
  add(ComparisonGroup::Values, "闲置孔", std::to_string(a.FreeSlots()),
      std::to_string(b.FreeSlots()));
  add(ComparisonGroup::Charm, "武器孔", std::to_string(first.WeaponSlots),
      std::to_string(second.WeaponSlots));
  add(ComparisonGroup::Charm, "守护石", CharmText(catalogue, first.Charm),
      CharmText(catalogue, second.Charm));
  for (int system : KeysOf(a.Skills, b.Skills)) {
    const SkillSystem* found = catalogue.FindSkillSystem(system);
    // A system the catalogue lacks is shown by its number, so its points still get a row.
    add(ComparisonGroup::Skills, found ? found->Name : std::to_string(system),
        SkillValue(catalogue, a.Skills, system), SkillValue(catalogue, b.Skills, system));
  }
  add(ComparisonGroup::Decorations, "装饰品", DecorationsText(a), DecorationsText(b));
  for (int material : KeysOf(a.Materials, b.Materials)) {
    auto count = [material](const BuildSummary& s) {
      const Totals::Entry* entry = Find(s.Materials, material);
      return std::to_string(entry ? entry->second : 0);
    };
    add(ComparisonGroup::Materials, catalogue.MaterialName(material), count(a), count(b));
  }
  return rows;
}

}  // namespace vexa
