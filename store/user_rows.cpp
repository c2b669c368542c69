#include "store/user_rows.h"

#include "store/atoi.h"

namespace vexa {

std::string FormatDecoProposal(const DecoPlanEntries& plan) {
  std::string text;
  for (const DecoPlanEntry& entry : plan) {
    text += std::to_string(entry.Key) + "*" + std::to_string(entry.Count) + ";";
  }
  return text;
}

DecoPlanEntries ParseDecoProposal(const std::string& text) {
  DecoPlanEntries plan;
  size_t start = 0;
  for (size_t end = text.find(';'); end != std::string::npos; end = text.find(';', start)) {
    const std::string item = text.substr(start, end - start);
    const size_t star = item.find('*');
    const std::string key = item.substr(0, star);
    const std::string count = star == std::string::npos ? std::string() : item.substr(star + 1);
    plan.push_back({AtoI(key), AtoI(count)});
    start = end + 1;
  }
  return plan;
}

std::vector<ListedPiece> ListedPiecesOf(CQueryResult& listRows) {
  std::vector<ListedPiece> pieces;
  listRows.Rewind();
  while (listRows.MoveNext()) {
    const int part = AtoI(listRows.GetField("EquipPart"));
    if (part < 0 || part >= kPartCount) continue;
    pieces.push_back({part, AtoI(listRows.GetField("EquipID"))});
  }
  return pieces;
}

StoneSpec StoneSpecOf(const CQueryResult& charmRow) {
  StoneSpec stone;
  stone.StoneLevel = charmRow.GetField("StoneLevel");
  stone.SlotNum = AtoI(charmRow.GetField("SlotNum"));
  stone.SkillRankID1 = AtoI(charmRow.GetField("SkillRankID1"));
  stone.SkillRankPoint1 = AtoI(charmRow.GetField("SkillRankPoint1"));
  stone.SkillRankID2 = AtoI(charmRow.GetField("SkillRankID2"));
  stone.SkillRankPoint2 = AtoI(charmRow.GetField("SkillRankPoint2"));
  return stone;
}

}  // namespace vexa
