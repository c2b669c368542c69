#include "views/build_details.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "views/totals.h"
#include "store/atoi.h"
#include "store/catalogue.h"
#include "store/gbk_literals.h"
#include "store/match_database.h"

namespace vexa {
namespace {

std::string Num(long long value) { return std::to_string(value); }

// What the pieces, the charm, the weapon and the decorations of a build add up to.
struct BuildSums {
  std::array<const ArmourPiece*, kPartCount> Pieces{};
  long long TotalSlots = 0;
  long long UsedSlots = 0;
  long long Defence = 0;
  std::array<long long, kResistanceCount> Resistances{};
  Totals Skills;
  Totals Materials;
  std::string DecoText;
};

void AddPieces(const GameCatalogue& catalogue, const BuildSpec& build, BuildSums& sums) {
  // The body first: a body-doubling piece takes its skills from the body.
  for (int part : {kBody, kHead, kArm, kWaist, kLeg}) {
    const ArmourPiece* piece = catalogue.FindPiece(part, AtoI(build.EquipIDs[part]));
    if (!piece) continue;
    sums.Pieces[part] = piece;
    sums.TotalSlots += piece->SlotNum;
    sums.Defence += piece->OriginDef;
    for (int r = 0; r < kResistanceCount; ++r) sums.Resistances[r] += piece->Resistances[r];
    const ArmourPiece* source = piece->IsBodyDoubler() ? sums.Pieces[kBody] : piece;
    if (source) {
      for (const SystemPoints& skill : source->Skills) {
        if (skill.System != 0) sums.Skills.Add(skill.System, skill.Points);
      }
    }
    for (const MaterialNeed& material : piece->Materials) {
      if (material.Id != 0) sums.Materials.Add(material.Id, material.Count);
    }
  }
}

void AddCharmAndWeapon(const BuildSpec& build, BuildSums& sums) {
  const StoneSpec& stone = build.Stone;
  sums.TotalSlots += stone.SlotNum;
  if (stone.SkillRankID1 != 0) sums.Skills.Add(stone.SkillRankID1, stone.SkillRankPoint1);
  if (stone.SkillRankID2 != 0) sums.Skills.Add(stone.SkillRankID2, stone.SkillRankPoint2);
  sums.TotalSlots += build.WeaponSlots;
}

void AddDecorations(const GameCatalogue& catalogue, const DecoPlanEntries& plan, BuildSums& sums) {
  for (const DecoPlanEntry& entry : plan) {
    const Decoration* deco = catalogue.FindDecoration(entry.DecoId());
    if (!deco) continue;
    sums.DecoText += deco->Name + "*" + Num(entry.Count) + "  ";
    sums.UsedSlots = SaturatedAdd(sums.UsedSlots, SaturatedProduct(deco->SlotNum, entry.Count));
    for (const SystemPoints& skill : deco->Skills) {
      if (skill.System != 0) {
        sums.Skills.Add(skill.System, SaturatedProduct(SaturatedProduct(skill.Points, entry.Count),
                                                       entry.Multiplier()));
      }
    }
  }
}

// Largest absolute total first, two systems to a row; equal ones keep their order of first
// appearance.
std::vector<SkillTotalRow> SkillRows(const GameCatalogue& catalogue, const Totals& skills) {
  auto ordered = skills.Entries();
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    return std::llabs(a.second) > std::llabs(b.second);
  });
  auto systemName = [&catalogue](int id) {
    const SkillSystem* system = catalogue.FindSkillSystem(id);
    return system ? system->Name : std::string();
  };
  std::vector<SkillTotalRow> rows;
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

std::vector<std::string> ActiveSkills(CMatchDatabase& db, const Totals& skills) {
  std::vector<std::pair<std::string, std::string>> totals;
  for (const auto& [system, points] : skills.Entries())
    totals.emplace_back(Num(system), Num(points));
  std::vector<std::string> active;
  db.GetActiveSkills(totals, active);
  return active;
}

std::string Description(const GameCatalogue& catalogue, const BuildSpec& build,
                        const BuildSums& sums, const std::vector<std::string>& active,
                        DetailsWording wording) {
  const bool favourites = wording == DetailsWording::FavouritesPage;
  std::string d;
  d += build.Sex == 1 ? "■男／" : "■女／";
  d += build.Occupation == 1 ? "枪手■\r\n" : "剑士■\r\n";
  d += "闲置孔数：" + Num(SaturatedAdd(sums.TotalSlots, SaturatedProduct(sums.UsedSlots, -1))) +
       "\r\n";
  d += (favourites ? "初始防御：" : "初始防御力：") + Num(sums.Defence) + "\r\n";
  for (int part = 0; part < kPartCount; ++part) {
    const ArmourPiece* piece = sums.Pieces[part];
    std::string name = piece ? piece->Name : std::string();
    if (name.empty() && !(favourites && !piece)) name = "无";
    d += PartLabel(part) + "：" + name + "[" + Num(piece ? piece->SlotNum : 0) + "]\r\n";
  }
  d += "\r\n装饰品：" + sums.DecoText + "\r\n";
  d += "\r\n";
  for (int r = 0; r < kResistanceCount; ++r) {
    d += (r ? "   " : "") + ResistanceLabel(r) + "：" + Num(sums.Resistances[r]);
  }
  d += " \r\n";
  d += "\r\n";
  for (const std::string& skill : active) d += skill + "\r\n";
  d += "\r\n";
  for (const auto& [id, count] : sums.Materials.Entries()) {
    d += catalogue.MaterialName(id) + "*" + Num(count) + "\r\n";
  }
  d += "\r\n";
  return d;
}

}  // namespace

BuildDetails ComposeBuildDetails(CMatchDatabase& db, const BuildSpec& build,
                                 DetailsWording wording) {
  const GameCatalogue& catalogue = db.Catalogue();
  BuildSums sums;
  AddPieces(catalogue, build, sums);
  AddCharmAndWeapon(build, sums);
  if (build.Plan) AddDecorations(catalogue, *build.Plan, sums);

  BuildDetails details;
  details.SkillRows = SkillRows(catalogue, sums.Skills);
  details.Description = Description(catalogue, build, sums, ActiveSkills(db, sums.Skills), wording);
  return details;
}

}  // namespace vexa
