/*
 * Gathers a search result, a charm and a decoration plan into one Build, turning the ID texts into
 * numbers.
 */
#include "store/build.h"

#include <utility>

#include "store/atoi.h"

namespace vexa {

std::array<int, kPartCount> PieceIdsOf(const std::array<std::string, kPartCount>& idTexts) {
  std::array<int, kPartCount> ids{};
  for (int part = 0; part < kPartCount; ++part) ids[part] = AtoI(idTexts[part]);
  return ids;
}

Build BuildOfResult(const MatchResult& result, const StoneSpec& charm, DecoPlanEntries plan,
                    int sex, int occupation) {
  // Filled by position, so the values must follow the order of Build's fields.
  return {PieceIdsOf(result.EquipIDs), charm, result.WeaponSlots, std::move(plan), sex, occupation};
}

}  // namespace vexa
