// What the charm storage page shows: one row per stored charm, and the hint above the list.
// Shared by the page and the command-line tool. Texts are GBK.
#pragma once

#include <string>
#include <vector>

#include "store/charm_rules.h"
#include "store/user_rows.h"

namespace vexa {

class CMatchDatabase;
class GameCatalogue;

struct CharmRow {
  StoredCharm Charm;
  std::string ShownName;  // the custom name, with "*" in front for the charm in use
  std::string Grade;      // the grade's name, or the stored grade ID when no grade has it
  std::string Skill1;     // the skill system's name, the stored ID, or "无" for ID 0
  std::string Skill2;
};

// Every stored charm, in table order. A failing read has reported itself: 1, and no rows.
int ReadCharmRows(CMatchDatabase& db, std::vector<CharmRow>& rows);

// The first of `owned` (other than the charm `exceptId`) that is the charm `entered` describes:
// the same grade, slots, skill systems and points, whatever its name. nullptr when none is, or
// when the texts name no grade. Read as the store reads them (names resolved on `catalogue`,
// numbers as atoi does).
const StoredCharm* FindEqualCharm(const GameCatalogue& catalogue, const CharmTexts& entered,
                                  const std::vector<StoredCharm>& owned, int exceptId);

// The hint above the list: how to read the "*" when there are charms, otherwise that the
// storage is empty.
std::string CharmStorageHint(bool empty);

}  // namespace vexa
