/*
 * Turns a build into the form body sent to the share service. BuildShareForm looks up the five
 * pieces first; AddArmour, CharmField and DecorationText then add to one shared ShareSums, the
 * last two also returning their own text. Free slots, skill points, active skills and materials
 * are read from those sums, so their fields can be written only after all three have run.
 */
#include "share/share_form.h"

#include <cstdlib>

#include "views/totals.h"
#include "share/url_encode.h"
#include "store/atoi.h"
#include "store/catalogue.h"
#include "store/gbk_literals.h"
#include "store/match_database.h"

namespace vexa {
namespace {

std::string Num(long long value) { return std::to_string(value); }

// Indexed by part number, like ShareSums::Pieces, so the names must stay in the order head, body,
// arm, waist, leg.
const char* const kPartFields[kPartCount] = {"head", "body", "arm", "wst", "leg"};

// What the armour, the charm and the decorations of the build add up to.
struct ShareSums {
  // One entry per part, null where no piece was found. The catalogue owns the records, so the sums
  // must not outlive it.
  std::array<const ArmourPiece*, kPartCount> Pieces{};
  long long Defence = 0;
  std::array<long long, kResistanceCount> Resistances{};
  long long TotalSlots = 0;
  long long UsedSlots = 0;
  Totals Skills;
  Totals Materials;
};

void AddArmour(ShareSums& sums) {
  for (int part = 0; part < kPartCount; ++part) {
    const ArmourPiece* piece = sums.Pieces[part];
    if (!piece) continue;
    sums.Defence += piece->OriginDef;
    for (int r = 0; r < kResistanceCount; ++r) sums.Resistances[r] += piece->Resistances[r];
    sums.TotalSlots += piece->SlotNum;
    // A body doubler brings the body piece's skills instead of its own: if the body gives 3 points
    // in a system and two other pieces are doublers, the three together give 9. Without a body
    // piece a doubler adds no skills. Pieces must be complete before this loop, because the head
    // is handled before the body.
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

// "&stone_str=" and its value; a charm whose grade the catalogue lacks is sent as "无" and adds
// no points.
std::string CharmField(const GameCatalogue& catalogue, const StoneSpec& stone, ShareSums& sums) {
  std::string field = "&stone_str=";
  const CharmGrade* grade = catalogue.FindCharmGradeByIdText(stone.StoneLevel);
  if (!grade) {
    field += UrlEncode("无");
  } else {
    auto systemName = [&catalogue](int id) {
      const SkillSystem* system = catalogue.FindSkillSystem(id);
      return UrlEncode(system ? system->Name : std::string("无"));
    };
    if (stone.SkillRankID1 != 0) sums.Skills.Add(stone.SkillRankID1, stone.SkillRankPoint1);
    if (stone.SkillRankID2 != 0) sums.Skills.Add(stone.SkillRankID2, stone.SkillRankPoint2);
    // Only the names are encoded; brackets, commas, colons and numbers go out as they are. Two
    // slots with 5 and -3 points give name(2,system:5,system:-3).
    field += UrlEncode(grade->Name) + "(" + Num(stone.SlotNum) + "," +
             systemName(stone.SkillRankID1) + ":" + Num(stone.SkillRankPoint1) + "," +
             systemName(stone.SkillRankID2) + ":" + Num(stone.SkillRankPoint2) + ")";
  }
  // Reached on both paths, so the charm's slots count even when its grade is not in the catalogue.
  sums.TotalSlots += stone.SlotNum;
  return field;
}

std::string DecorationText(const GameCatalogue& catalogue, const DecoPlanEntries& plan,
                           ShareSums& sums) {
  if (plan.empty()) return "空";
  std::string text;
  for (const DecoPlanEntry& entry : plan) {
    const Decoration* deco = catalogue.FindDecoration(entry.DecoId());
    // An unknown decoration is left out of the text, the used slots and the skills alike.
    if (!deco) continue;
    text += deco->Name + (entry.IsInBody() ? "（身）*" : "*") + Num(entry.Count) + ";";
    sums.UsedSlots = SaturatedAdd(sums.UsedSlots, SaturatedProduct(deco->SlotNum, entry.Count));
    for (const SystemPoints& skill : deco->Skills) {
      if (skill.System == 0) continue;
      sums.Skills.Add(skill.System, SaturatedProduct(SaturatedProduct(skill.Points, entry.Count),
                                                     entry.Multiplier()));
    }
  }
  return text;
}

// Largest magnitude first, by the exchange sort the service's clients have always used.
std::string SkillPointText(const GameCatalogue& catalogue, const Totals& skills) {
  std::vector<std::pair<int, long long>> entries = skills.Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    for (size_t j = i + 1; j < entries.size(); ++j) {
      // Entries of equal magnitude can change places, so a library sort could give another text:
      // 5, -5 and 10 come out as 10, -5, 5, where a stable sort would keep the 5 before the -5.
      if (std::llabs(entries[i].second) < std::llabs(entries[j].second)) {
        std::swap(entries[i], entries[j]);
      }
    }
  }
  std::string text;
  for (const auto& [id, points] : entries) {
    if (const SkillSystem* system = catalogue.FindSkillSystem(id)) {
      text += system->Name + ":" + Num(points) + ";";
    }
  }
  return text;
}

std::string ActiveSkillText(CMatchDatabase& db, const Totals& skills) {
  std::vector<std::pair<std::string, std::string>> totals;
  for (const auto& [id, points] : skills.Entries()) totals.emplace_back(Num(id), Num(points));
  std::vector<std::string> names;
  db.GetActiveSkills(totals, names);
  std::string text;
  for (const std::string& name : names) text += name + ";";
  return text;
}

std::string MaterialText(const GameCatalogue& catalogue, const Totals& materials) {
  std::string text;
  for (const auto& [id, count] : materials.Entries()) {
    // MaterialName returns a text for an unknown ID too, so such a material stays in the list,
    // whereas SkillPointText drops an unknown system.
    text += catalogue.MaterialName(id) + "*" + Num(count) + ";";
  }
  return text;
}

std::string AttributeText(const ShareSums& sums) {
  std::string text = "初始防御：" + Num(sums.Defence);
  for (int r = 0; r < kResistanceCount; ++r) {
    text += "   " + ResistanceLabel(r) + "：" + Num(sums.Resistances[r]);
  }
  return text + " ";
}

}  // namespace

std::string BuildShareForm(CMatchDatabase& db, const ShareRequest& request) {
  const GameCatalogue& catalogue = db.Catalogue();
  ShareSums sums;
  sums.TotalSlots = request.WeaponSlots;
  std::string body = "remark=" + UrlEncode(request.Remark);
  body += "&author_name=" + UrlEncode(request.Author);
  body += "&weapon_slot_num=" + Num(request.WeaponSlots);
  for (int part = 0; part < kPartCount; ++part) {
    const ArmourPiece* piece = catalogue.FindPiece(part, AtoI(request.EquipIDs[part]));
    sums.Pieces[part] = piece;
    body += std::string("&") + kPartFields[part] + "_id=" + (piece ? Num(piece->Id) : "0");
    body += std::string("&") + kPartFields[part] +
            "_name=" + UrlEncode(piece ? piece->Name : std::string("任意"));
  }
  AddArmour(sums);
  body += CharmField(catalogue, request.Stone, sums);
  const std::string decorations = DecorationText(catalogue, request.Plan, sums);
  // Must follow DecorationText, which fills UsedSlots. With 10 slots in all and 7 used, the field
  // ends in (余:3); the number is negative when the plan needs more slots than the build has.
  const long long freeSlots = SaturatedAdd(sums.TotalSlots, -sums.UsedSlots);
  body += "&deco_str=" + UrlEncode(decorations) + UrlEncode("(余:" + Num(freeSlots) + ")");
  body += "&skill_point_str=" + UrlEncode(SkillPointText(catalogue, sums.Skills));
  body += "&skill_str=" + UrlEncode(ActiveSkillText(db, sums.Skills));
  body += "&cailiao_str=" + UrlEncode(MaterialText(catalogue, sums.Materials));
  body += "&other_attribute=" + UrlEncode(AttributeText(sums));
  // Goes in unencoded and last, with the line end that closes the body.
  body += "&mac=" + request.HardwareAddress + "\r\n";
  return body;
}

}  // namespace vexa
