// The options that state a request (skills, weapon slots, character, filters): shared by
// `search` and `extra-skills`, parsed into the engine's condition the same way for both.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/match_condition.h"

namespace vexa {
class GameCatalogue;
}

namespace vexa::cli {

struct RequestOptions {
  std::vector<std::string> skills;  // UTF-8 names or keywords, in the order given
  std::string weaponSlots = "0";    // 0..3 or "auto"
  bool noDecorations = false;
  int rarity = 8;
  bool gunner = false;
  bool female = false;
  bool noCharm = false;
  std::string charm = "in-use";  // --charm: "in-use", "none" or "all" (every stored charm)
  bool allowArena = false;
  // Beside the request: builds that activate a negative skill, or one of `avoid`, are not
  // listed, nor builds below a floor.
  bool noNegative = false;
  std::vector<std::string> avoid;  // UTF-8 names or keywords
  std::optional<int> minDefence;
  std::vector<std::string> minResistance;  // "fire=N", "water=N", "ice=N", "thunder=N", "dragon=N"
};

// Adds the request's options to `command`, writing into `options`; returns them.
std::vector<CLI::Option*> AddRequestOptions(CLI::App* command, RequestOptions& options);

// The condition `options` state, or nothing when the request is refused: more than six skills,
// a name that is no skill, or skills the desktop's pickers would refuse together. The reason has
// been said on stderr, led by `command`.
std::optional<MatchCondition> MakeCondition(const GameCatalogue& catalogue,
                                            const RequestOptions& options,
                                            const std::string& command);

}  // namespace vexa::cli
