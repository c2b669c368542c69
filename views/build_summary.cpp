/*
 * Adds up one build against the catalogue without changing either. SummarizeBuild drives the work
 * and fills one BuildSummary in stages: piece sums first, then skills and materials per piece,
 * then the charm, then the decorations, and last the activated skills. The helpers share that
 * summary, so each stage may rely on what an earlier one stored in it. IDs the catalogue lacks are
 * passed over instead of failing the build.
 */
#include "views/build_summary.h"

#include "store/catalogue.h"

namespace vexa {

PieceSums SumPieces(const GameCatalogue& catalogue, const std::array<int, kPartCount>& pieceIds) {
  PieceSums sums;
  for (int part = 0; part < kPartCount; ++part) {
    const ArmourPiece* piece = catalogue.FindPiece(part, pieceIds[part]);
    // The part keeps its null pointer and adds nothing to the sums, so whoever reads Pieces must
    // test each entry.
    if (!piece) continue;
    sums.Pieces[part] = piece;
    sums.Defence += piece->OriginDef;
    for (int r = 0; r < kResistanceCount; ++r) sums.Resistances[r] += piece->Resistances[r];
    sums.Slots += piece->SlotNum;
  }
  return sums;
}

PlacedDecorations PlaceDecorations(const GameCatalogue& catalogue, const DecoPlanEntries& plan) {
  PlacedDecorations placed;
  for (size_t i = 0; i < plan.size(); ++i) {
    const Decoration* deco = catalogue.FindDecoration(plan[i].DecoId());
    if (!deco) continue;
    // The index is kept because skipped entries shift the items: if the second of three entries is
    // unknown, Items[1] has PlanIndex 2.
    placed.Items.push_back({deco, plan[i], i});
    placed.UsedSlots =
        SaturatedAdd(placed.UsedSlots, SaturatedProduct(deco->SlotNum, plan[i].Count));
  }
  return placed;
}

namespace {

void AddPieceTotals(const PieceSums& armour, int part, BuildSummary& summary) {
  const ArmourPiece* piece = armour.Pieces[part];
  if (!piece) return;
  // A body-doubling piece counts the body's skills (none without a body), never its own.
  const ArmourPiece* source = piece->IsBodyDoubler() ? armour.Pieces[kBody] : piece;
  if (source) {
    for (const SystemPoints& skill : source->Skills) {
      if (skill.System != 0) summary.Skills.Add(skill.System, skill.Points);
    }
  }
  // Materials come from the piece itself even when its skills come from the body, since a doubling
  // piece still has to be made.
  for (const MaterialNeed& material : piece->Materials) {
    if (material.Id != 0) summary.Materials.Add(material.Id, material.Count);
  }
}

void AddCharmTotals(const StoneSpec& stone, BuildSummary& summary) {
  if (!HasCharm(stone)) return;
  if (stone.SkillRankID1 != 0) summary.Skills.Add(stone.SkillRankID1, stone.SkillRankPoint1);
  if (stone.SkillRankID2 != 0) summary.Skills.Add(stone.SkillRankID2, stone.SkillRankPoint2);
}

void AddDecorationTotals(BuildSummary& summary) {
  for (const PlacedDecoration& placed : summary.Decorations.Items) {
    // Worked through: count 3 with multiplier 2 gives 6, so a skill of 4 points adds 24. Negative
    // points lower the total the same way.
    const long long times = SaturatedProduct(placed.Entry.Count, placed.Entry.Multiplier());
    for (const SystemPoints& skill : placed.Deco->Skills) {
      if (skill.System == 0) continue;
      summary.Skills.Add(skill.System, SaturatedProduct(skill.Points, times));
    }
  }
}

}  // namespace

long long BuildSummary::FreeSlots() const {
  // Subtracts by adding the negated use, which keeps the arithmetic saturating. The result is
  // negative when the plan takes more than the build has: 12 slots with 15 used gives -3.
  return SaturatedAdd(TotalSlots, SaturatedProduct(Decorations.UsedSlots, -1));
}

BuildSummary SummarizeBuild(const GameCatalogue& catalogue, const Build& build, PieceOrder order) {
  BuildSummary summary;
  summary.Armour = SumPieces(catalogue, build.PieceIds);
  summary.TotalSlots = summary.Armour.Slots + build.Charm.SlotNum + build.WeaponSlots;
  static constexpr int kBodyFirst[kPartCount] = {kBody, kHead, kArm, kWaist, kLeg};
  static constexpr int kPartOrder[kPartCount] = {kHead, kBody, kArm, kWaist, kLeg};
  for (int part : order == PieceOrder::BodyFirst ? kBodyFirst : kPartOrder) {
    AddPieceTotals(summary.Armour, part, summary);
  }
  AddCharmTotals(build.Charm, summary);
  // Must come before AddDecorationTotals, which reads the placed items from the summary.
  summary.Decorations = PlaceDecorations(catalogue, build.Plan);
  AddDecorationTotals(summary);
  // Runs after the last addition, because a later contribution can still raise or lower a total
  // and so change which skill it activates.
  for (const auto& [system, points] : summary.Skills.Entries()) {
    if (const Skill* active = catalogue.ActiveSkill(system, points)) {
      summary.ActiveSkills.push_back(active->Name);
    }
  }
  return summary;
}

}  // namespace vexa
