/*
 * Joins the avoided skills and the floors that are set into one line, with separators only between
 * parts that are present.
 */
#include "views/filters_text.h"

#include "store/gbk_literals.h"
#include "store/shared_types.h"

namespace vexa {

std::string FiltersSummary(const ResultFilters& filters) {
  std::string avoided;
  for (const std::string& name : filters.AvoidSkillNames) {
    avoided += (avoided.empty() ? "" : "、") + name;
  }
  std::string floors;
  auto floor = [&floors](const std::string& label, int value) {
    // kNoFloor marks an unset floor; any other value, 0 included, is written.
    if (value == ResultFilters::kNoFloor) return;
    floors += (floors.empty() ? "" : "，") + label + "≥" + std::to_string(value);
  };
  floor("防御", filters.MinDefence);
  for (int r = 0; r < kResistanceCount; ++r) floor(ResistanceLabel(r), filters.MinResistance[r]);
  std::string text = avoided.empty() ? "" : "不要发动：" + avoided;
  if (!floors.empty()) text += (text.empty() ? "" : "；") + floors;
  return text;
}

}  // namespace vexa
