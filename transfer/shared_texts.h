// A build as the share service keeps it (the pieces' IDs, the weapon slots, and the charm and
// the decorations as the share form wrote them) turned back into a build the planner can save:
// what a shared build's page hands to the web planner (在配装器中打开).
#pragma once

#include <array>
#include <string>

#include "store/shared_types.h"
#include "store/status.h"
#include "transfer/share_code.h"

namespace vexa {

class GameCatalogue;

struct SharedTexts {
  std::array<int, kPartCount> PieceIds{};
  int WeaponSlots = 0;
  std::string Charm;  // GBK: "无", or "grade(slots,system:points,system:points)"
  // GBK: "空", or "name*count;" per item, "（身）" before "*" in the body; then "(余:N)", the
  // slots left, which the build itself says again.
  std::string Decorations;
  std::string Name;  // GBK: the share's remark, the saved build's name
};

// The build the texts describe, worn by a male blade fighter (the form does not carry either);
// Invalid, saying what the catalogue lacks or what cannot be read (GBK).
Result<CodedBuild> BuildOfSharedTexts(const GameCatalogue& catalogue, const SharedTexts& texts);

}  // namespace vexa
