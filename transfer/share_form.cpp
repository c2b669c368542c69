/*
 * Turns a build into a single form body. BuildShareForm summarises the build once and appends the
 * fields in a fixed order, while the helpers above it format text from the summary, the plan, the
 * charm and catalogue names. The helpers return plain GBK text that is encoded as it is appended,
 * except the charm field, which encodes its names itself because its punctuation stays raw.
 */
#include "transfer/share_form.h"

#include <cstdlib>

#include "store/catalogue.h"
#include "store/gbk_literals.h"
#include "transfer/url_encode.h"
#include "views/build_summary.h"
#include "views/charm_text.h"

namespace vexa {
namespace {

std::string Num(long long value) { return std::to_string(value); }

// Indexed by part number, so the order must match PieceIds and summary.Armour.Pieces; entry 0
// yields "head_id" and "head_name".
const char* const kPartFields[kPartCount] = {"head", "body", "arm", "wst", "leg"};

// "&stone_str=" and its value; a charm whose grade the catalogue lacks is sent as "无".
std::string CharmField(const GameCatalogue& catalogue, const StoneSpec& stone) {
  const CharmNames names = NamesOfCharm(catalogue, stone);
  if (!names.Grade) return "&stone_str=" + UrlEncode("无");
  // The parentheses, commas and colons go as they are; the names are encoded one by one.
  return "&stone_str=" + FormatCharm(UrlEncode(names.GradeName("")), Num(stone.SlotNum),
                                     UrlEncode(names.System1Name("无")), Num(stone.SkillRankPoint1),
                                     UrlEncode(names.System2Name("无")),
                                     Num(stone.SkillRankPoint2));
}

// Tests the plan, not the placed items, so only a plan without entries gives the word that PlanOf
// in shared_texts.cpp reads back as no decorations. Two of A in the body and one of B become
// "A（身）*2;B*1;".
std::string DecorationText(const DecoPlanEntries& plan, const BuildSummary& summary) {
  if (plan.empty()) return "空";
  std::string text;
  for (const PlacedDecoration& placed : summary.Decorations.Items) {
    text += placed.Deco->Name + (placed.Entry.IsInBody() ? "（身）*" : "*") +
            Num(placed.Entry.Count) + ";";
  }
  return text;
}

// Largest magnitude first, by the exchange sort the service's clients have always used.
std::string SkillPointText(const GameCatalogue& catalogue, const Totals& skills) {
  // Equal magnitudes can change places here, so a stable sort would send a different text: for
  // A:5, B:5, C:10 the exchange of A and C leaves C, B, A, not C, A, B.
  std::vector<std::pair<int, long long>> entries = skills.Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    for (size_t j = i + 1; j < entries.size(); ++j) {
      if (std::llabs(entries[i].second) < std::llabs(entries[j].second)) {
        std::swap(entries[i], entries[j]);
      }
    }
  }
  std::string text;
  for (const auto& [id, points] : entries) {
    // A system the catalogue lacks is dropped together with its points.
    if (const SkillSystem* system = catalogue.FindSkillSystem(id)) {
      text += system->Name + ":" + Num(points) + ";";
    }
  }
  return text;
}

std::string ActiveSkillText(const BuildSummary& summary) {
  std::string text;
  for (const std::string& name : summary.ActiveSkills) text += name + ";";
  return text;
}

std::string MaterialText(const GameCatalogue& catalogue, const Totals& materials) {
  std::string text;
  for (const auto& [id, count] : materials.Entries()) {
    text += catalogue.MaterialName(id) + "*" + Num(count) + ";";
  }
  return text;
}

// Three spaces stand before each resistance and one ends the text; UrlEncode sends them as '+', so
// they are part of the field's value.
std::string AttributeText(const PieceSums& armour) {
  std::string text = "初始防御：" + Num(armour.Defence);
  for (int r = 0; r < kResistanceCount; ++r) {
    text += "   " + ResistanceLabel(r) + "：" + Num(armour.Resistances[r]);
  }
  return text + " ";
}

}  // namespace

std::string BuildShareForm(const GameCatalogue& catalogue, const ShareRequest& request) {
  const Build& build = request.Value;
  const BuildSummary summary = SummarizeBuild(catalogue, build, PieceOrder::PartOrder);
  std::string body = "remark=" + UrlEncode(request.Remark);
  body += "&author_name=" + UrlEncode(request.Author);
  body += "&weapon_slot_num=" + Num(build.WeaponSlots);
  for (int part = 0; part < kPartCount; ++part) {
    const ArmourPiece* piece = summary.Armour.Pieces[part];
    // A part without a piece still sends both fields, with ID 0 and a placeholder name.
    body += std::string("&") + kPartFields[part] + "_id=" + (piece ? Num(piece->Id) : "0");
    body += std::string("&") + kPartFields[part] +
            "_name=" + UrlEncode(piece ? piece->Name : std::string("任意"));
  }
  body += CharmField(catalogue, build.Charm);
  // Encoding the slots left separately gives the same bytes as encoding the joined text. PlanOf
  // cuts this ending off when it reads the field back.
  body += "&deco_str=" + UrlEncode(DecorationText(build.Plan, summary)) +
          UrlEncode("(余:" + Num(summary.FreeSlots()) + ")");
  body += "&skill_point_str=" + UrlEncode(SkillPointText(catalogue, summary.Skills));
  body += "&skill_str=" + UrlEncode(ActiveSkillText(summary));
  body += "&cailiao_str=" + UrlEncode(MaterialText(catalogue, summary.Materials));
  body += "&other_attribute=" + UrlEncode(AttributeText(summary.Armour));
  body += "&mac=" + request.HardwareAddress + "\r\n";
  return body;
}

}  // namespace vexa
