/*
 * Writes a search's failure as lines of text, from the broadest finding to the narrowest: builds
 * outside the search, each skill's reach, then the single changes that would bring results. Each
 * block adds its own leading "\r\n", so a finding that is absent leaves no blank line.
 */
#include "views/explanation_text.h"

#include "engine/explanation.h"
#include "engine/search_run.h"
#include "store/gbk_literals.h"
#include "views/results.h"

namespace vexa {

std::string ExplanationText(const NoBuildExplanation& explanation,
                            const std::string& strongestHint) {
  std::string text = "没有找到配装。";
  if (explanation.AllPiecesBuilds > 0) {
    // The search leaves out pieces that bring only slots; the builds exist all the same.
    text =
        "搜索只组合带有这些技能点数的装备，所以没有找到配装。\r\n但加上只为镶嵌装饰品而选的装备，" +
        std::string(explanation.AllPiecesExact ? "有" : "至少有") +
        GroupedNumber(explanation.AllPiecesBuilds) + "套配装能满足全部技能：" + strongestHint;
  }
  // Stays true when there are no skills to list; one unreachable skill is enough to rule out the
  // closing sentence below.
  bool allReachable = true;
  for (const SkillReach& skill : explanation.Skills) {
    // A negative threshold is met from above, so the best value is the lowest one: Best -7 against
    // Threshold -10 reads "：最少-7点，需要-10点".
    text += "\r\n" + skill.Name + (skill.Threshold < 0 ? "：最少" : "：最多") +
            std::to_string(skill.Best) + "点，需要" + std::to_string(skill.Threshold) + "点";
    if (!skill.Reachable) {
      text += "，无法达到";
      allReachable = false;
    }
  }
  // Said only when no build of any wearable piece exists, as counted to the end.
  if (allReachable && !BuildsMayExist(explanation)) {
    text += "\r\n每个技能单独都能达到，但没有配装能同时满足全部技能。";
  }
  for (const SkillDrop& drop : explanation.Drops) {
    // A count that has reached kMaxResults is written as that many or more, since counts from
    // there on are not told apart.
    const std::string builds = drop.Builds >= kMaxResults
                                   ? std::to_string(kMaxResults) + "套以上的配装"
                                   : std::to_string(drop.Builds) + "套配装";
    text += "\r\n去掉技能" + drop.Name + "，能找到" + builds + "。";
  }
  for (const LeverFinding& lever : explanation.Levers) {
    const std::string value = std::to_string(lever.Value);
    // Stays empty for a kind without a case, so a new Lever needs one here or its line begins with
    // the comma. The value is worded only for the rarity cap and the weapon slots.
    std::string change;
    switch (lever.Kind) {
      case Lever::RarityCap:
        change = "珍稀度放宽到" + value + "星";
        break;
      case Lever::WeaponSlots:
        change = "武器孔增加到" + value + "个";
        break;
      case Lever::ArenaArmour:
        change = "不排除竞技场装备";
        break;
      case Lever::WithoutFixedList:
        change = "不使用固定列表";
        break;
      case Lever::WithoutExcludedList:
        change = "不使用排除列表";
        break;
      case Lever::WithoutFilters:
        change = "不设不要发动的技能和最低值";
        break;
    }
    const std::string builds = lever.Builds >= kMaxResults
                                   ? std::to_string(kMaxResults) + "套以上的配装"
                                   : std::to_string(lever.Builds) + "套配装";
    text += "\r\n" + change + "，能找到" + builds + "。";
  }
  for (const std::string& name : explanation.CharmPointFinds) {
    text += "\r\n守护石在" + name + "的技能系统上多1点，就能找到配装。";
  }
  if (explanation.CharmSlotFinds) text += "\r\n守护石多1个孔，就能找到配装。";
  return text;
}

}  // namespace vexa
