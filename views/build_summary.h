// What one build adds up to, computed once from the typed catalogue: its pieces with their
// defence, resistances and slots, the charm and the weapon, the decorations of its plan, the
// skill totals with the skills they activate, and the materials. The results table, the build
// details, the saved builds and the share request write their texts off it; none of them needs
// the database.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "store/build.h"
#include "store/shared_types.h"
#include "views/totals.h"

namespace vexa {

struct ArmourPiece;
struct Decoration;
class GameCatalogue;

// The armour alone: each part's piece (nullptr for an ID the catalogue lacks) and their sums.
struct PieceSums {
  std::array<const ArmourPiece*, kPartCount> Pieces{};
  long long Defence = 0;  // OriginDef
  std::array<long long, kResistanceCount> Resistances{};
  long long Slots = 0;
};

PieceSums SumPieces(const GameCatalogue& catalogue, const std::array<int, kPartCount>& pieceIds);

// One entry of a plan whose decoration the catalogue has.
struct PlacedDecoration {
  const Decoration* Deco = nullptr;
  DecoPlanEntry Entry;
  size_t PlanIndex = 0;  // its position in the plan
};

// The entries of `plan` whose decoration the catalogue has, in plan order, and the slots they
// take (saturating, as saved builds may hold any count).
struct PlacedDecorations {
  std::vector<PlacedDecoration> Items;
  long long UsedSlots = 0;
};

PlacedDecorations PlaceDecorations(const GameCatalogue& catalogue, const DecoPlanEntries& plan);

// The order in which the pieces' skills and materials first appear in the totals. The build
// details take the body first (so that its row is known before a body-doubling piece needs it);
// the share request takes the parts in their own order. The totals are the same either way.
enum class PieceOrder { BodyFirst, PartOrder };

struct BuildSummary {
  PieceSums Armour;
  long long TotalSlots = 0;  // the pieces', the charm's and the weapon's
  PlacedDecorations Decorations;
  // Points per skill system in the order of first appearance: the pieces (a body-doubling
  // piece counts the body's points), the charm, then the decorations (points x count x the
  // body multiplier). A charm counts whether or not the catalogue knows its grade; grade "0"
  // is no charm and adds no points (its slots, normally none, still count).
  Totals Skills;
  // Materials per ID, from each piece's own row, in the order of first appearance.
  Totals Materials;
  // The skill each total activates (GameCatalogue::ActiveSkill), in the order of Skills.
  std::vector<std::string> ActiveSkills;

  long long FreeSlots() const;
};

BuildSummary SummarizeBuild(const GameCatalogue& catalogue, const Build& build,
                            PieceOrder order = PieceOrder::BodyFirst);

}  // namespace vexa
