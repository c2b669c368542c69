/*
 * Converts query results on the player's data into plain records, and a decoration plan to and
 * from the text kept with a saved build. The list converters share one pattern: rewind the result,
 * step through it row by row and append one record per row, so an empty result gives an empty
 * list. They move the result's cursor and leave it behind the last row. The records own their
 * strings and do not depend on the result afterwards.
 */
#include "store/user_rows.h"

#include "store/atoi.h"
#include "store/value_ranges.h"

namespace vexa {

// Reads the row the cursor is on and does not move it, so the caller must have stepped onto a row
// first. Only the two point values are read with a range.
StoneSpec StoneSpecOf(const CQueryResult& charmRow) {
  StoneSpec stone;
  stone.StoneLevel = charmRow.GetField("StoneLevel");
  stone.SlotNum = charmRow.GetInt("SlotNum");
  stone.SkillRankID1 = charmRow.GetInt("SkillRankID1");
  stone.SkillRankPoint1 = charmRow.GetInt("SkillRankPoint1", kPointsRange);
  stone.SkillRankID2 = charmRow.GetInt("SkillRankID2");
  stone.SkillRankPoint2 = charmRow.GetInt("SkillRankPoint2", kPointsRange);
  return stone;
}

std::vector<StoredCharm> StoredCharmsOf(CQueryResult& charmRows) {
  std::vector<StoredCharm> charms;
  charmRows.Rewind();
  while (charmRows.MoveNext()) {
    StoredCharm charm;
    charm.Id = charmRows.GetInt("ID");
    charm.Name = charmRows.GetField("Name");
    // Only the exact text "1" marks the charm as in use; any other content counts as not in use.
    charm.InUse = charmRows.GetField("isUsed") == "1";
    charm.Stone = StoneSpecOf(charmRows);
    // The same columns that StoneSpecOf has read as numbers are fetched again as text, so what is
    // displayed is the stored value and not the one fitted to a range.
    charm.SlotText = charmRows.GetField("SlotNum");
    charm.Skill1Text = charmRows.GetField("SkillRankID1");
    charm.Points1Text = charmRows.GetField("SkillRankPoint1");
    charm.Skill2Text = charmRows.GetField("SkillRankID2");
    charm.Points2Text = charmRows.GetField("SkillRankPoint2");
    charms.push_back(std::move(charm));
  }
  return charms;
}

std::vector<ListedPiece> ListedPiecesOf(CQueryResult& listRows) {
  std::vector<ListedPiece> pieces;
  // Rewinding makes the outcome independent of earlier reads: a result that was already stepped
  // through still gives all its rows.
  listRows.Rewind();
  while (listRows.MoveNext()) {
    pieces.push_back({listRows.GetInt("EquipPart"), listRows.GetInt("EquipID")});
  }
  return pieces;
}

std::vector<SavedSearchRow> SavedSearchRowsOf(CQueryResult& rows) {
  std::vector<SavedSearchRow> searches;
  rows.Rewind();
  while (rows.MoveNext()) {
    searches.push_back({rows.GetInt("ID"), rows.GetField("Name"), rows.GetField("Request")});
  }
  return searches;
}

std::vector<SavedBuildRow> SavedBuildRowsOf(CQueryResult& buildRows) {
  // The position in this array is the part number, so EquipIDs[0] is the head piece and
  // EquipIDs[4] the leg piece, the same order in which AddFavorMatch writes them.
  static const char* const kEquipColumns[kPartCount] = {"HeadEquipID", "BodyEquipID", "ArmEquipID",
                                                        "WstEquipID", "LegEquipID"};
  std::vector<SavedBuildRow> builds;
  buildRows.Rewind();
  while (buildRows.MoveNext()) {
    SavedBuildRow build;
    build.Id = buildRows.GetInt("ID");
    build.Name = buildRows.GetField("Name");
    build.Remark = buildRows.GetField("Remark");
    for (int part = 0; part < kPartCount; ++part) {
      build.EquipIDs[part] = buildRows.GetField(kEquipColumns[part]);
    }
    build.Stone.StoneLevel = buildRows.GetField("DefStoneLevel");
    build.SlotText = buildRows.GetField("DefStoneSlotNum");
    build.Points1Text = buildRows.GetField("StoneSkillRank1Point");
    build.Points2Text = buildRows.GetField("StoneSkillRank2Point");
    // These numbers come from the texts just read. Clamping affects only the number; Points1Text
    // and Points2Text keep what is stored.
    build.Stone.SlotNum = AtoI(build.SlotText);
    build.Stone.SkillRankID1 = buildRows.GetInt("StoneSkillRank1ID");
    build.Stone.SkillRankPoint1 = kPointsRange.Clamp(AtoI(build.Points1Text));
    build.Stone.SkillRankID2 = buildRows.GetInt("StoneSkillRank2ID");
    build.Stone.SkillRankPoint2 = kPointsRange.Clamp(AtoI(build.Points2Text));
    build.WeaponSlotNum = buildRows.GetInt("WeaponSlotNum");
    build.UseSex = buildRows.GetInt("UseSex");
    build.UseOccupation = buildRows.GetInt("UseOccupation");
    build.DecoProposal = buildRows.GetField("DecoProposal");
    builds.push_back(std::move(build));
  }
  return builds;
}

// Writes the entries 12 with count 2 and 30 with count 1 as "12*2;30*1;". The last entry needs its
// ';' as well, because the parser drops whatever has none after it. An empty plan gives an empty
// text.
std::string FormatDecoProposal(const DecoPlanEntries& plan) {
  std::string text;
  for (const DecoPlanEntry& entry : plan) {
    text += std::to_string(entry.Key) + "*" + std::to_string(entry.Count) + ";";
  }
  return text;
}

std::vector<DecoProposalItem> ParseDecoProposalItems(const std::string& text) {
  std::vector<DecoProposalItem> items;
  size_t start = 0;
  // For "12*2;30*1;" the first ';' is at 4, giving the item "12*2", and start becomes 5; the next
  // is at 9, start becomes 10, the search finds nothing more and the loop ends with two items.
  for (size_t end = text.find(';'); end != std::string::npos; end = text.find(';', start)) {
    const std::string item = text.substr(start, end - start);
    const size_t star = item.find('*');
    const std::string key = item.substr(0, star);
    // Without a '*' the whole item is the key and the count text stays empty; the test is needed
    // because star + 1 would otherwise wrap round to 0 and yield the key again.
    std::string count = star == std::string::npos ? std::string() : item.substr(star + 1);
    // Braced initialisers are evaluated from left to right, so AtoI reads count before its text is
    // moved into the item.
    items.push_back({{AtoI(key), AtoI(count)}, std::move(count)});
    start = end + 1;
  }
  return items;
}

DecoPlanEntries ParseDecoProposal(const std::string& text) {
  DecoPlanEntries plan;
  for (const DecoProposalItem& item : ParseDecoProposalItems(text)) plan.push_back(item.Entry);
  return plan;
}

}  // namespace vexa
