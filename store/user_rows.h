// Typed readings of the player's own rows (user.db): charms, the pieces of the fixed and
// excluded lists, saved builds and the DecoProposal text of a saved build. Numbers are read the
// way atoi reads them; where a page shows a stored value as it is, the text is kept too. The
// database object's typed reads (ReadCharms, ReadFixedList, ...) convert their rows here.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "store/query_result.h"
#include "store/shared_types.h"

namespace vexa {

// The charm values of the current row of a charm query (GetUsedDefStone, GetAllDefStones).
StoneSpec StoneSpecOf(const CQueryResult& charmRow);

// One row of DefStone.
struct StoredCharm {
  int Id = 0;
  std::string Name;
  bool InUse = false;  // isUsed is "1"
  StoneSpec Stone;
  // SlotNum, SkillRankID1, SkillRankPoint1, SkillRankID2, SkillRankPoint2 as stored.
  std::string SlotText, Skill1Text, Points1Text, Skill2Text, Points2Text;
};

// Every row of a charm query, in row order.
std::vector<StoredCharm> StoredCharmsOf(CQueryResult& charmRows);

// One row of the fixed or the excluded list. Part is as stored and may lie outside 0..4.
struct ListedPiece {
  int Part = 0;
  int Id = 0;
  bool operator==(const ListedPiece&) const = default;
};

// Every row of a FixedList or ExceptList query, in row order.
std::vector<ListedPiece> ListedPiecesOf(CQueryResult& listRows);

// One row of FavorMatch.
struct SavedBuildRow {
  int Id = 0;
  std::string Name;
  std::string Remark;
  std::array<std::string, kPartCount> EquipIDs;  // head, body, arm, waist, leg, as stored
  StoneSpec Stone;
  // DefStoneSlotNum, StoneSkillRank1Point and StoneSkillRank2Point as stored.
  std::string SlotText, Points1Text, Points2Text;
  int WeaponSlotNum = 0;
  int UseSex = 0;
  int UseOccupation = 0;
  std::string DecoProposal;
};

// Every row of a FavorMatch query, in row order.
std::vector<SavedBuildRow> SavedBuildRowsOf(CQueryResult& buildRows);

// One row of SavedSearch: a request kept under a name.
struct SavedSearchRow {
  int Id = 0;
  std::string Name;     // GBK
  std::string Request;  // its text, as stored
};

std::vector<SavedSearchRow> SavedSearchRowsOf(CQueryResult& rows);

// The DecoProposal text of a saved build: "%d*%d;" per entry, in plan order.
std::string FormatDecoProposal(const DecoPlanEntries& plan);

// One item of a DecoProposal text: the entry and its count as written.
struct DecoProposalItem {
  DecoPlanEntry Entry;
  std::string CountText;
};

// Reads a DecoProposal text back: items up to each ';', split at the first '*' into key and
// count; text after the last ';' is ignored.
std::vector<DecoProposalItem> ParseDecoProposalItems(const std::string& text);
DecoPlanEntries ParseDecoProposal(const std::string& text);

}  // namespace vexa
