// What a charm must be to be stored, wherever it comes from (the charm dialogs, the command-line
// tool, charm files): a name of at most 50 characters, a grade the catalogue has, 0 to 3 slots,
// whole numbers for slots and points, no points without a skill system, and points no further from
// 0 than the strongest skill of their system needs (a system without skills takes none). An empty
// name becomes the default name.
#pragma once

#include <string>

namespace vexa {

class GameCatalogue;

// The seven texts of a charm as the dialogs and the store take them (GBK); skill systems and the
// grade by name, "无" (or any name the catalogue lacks) for no skill system.
struct CharmTexts {
  std::string Name, Grade, Slots, Skill1, Points1, Skill2, Points2;
};

// A charm to be stored with its mark of use, as a charm file or a backup brings it.
struct ImportedCharm {
  CharmTexts Texts;  // GBK, as the store takes them
  bool InUse = false;
};

// The field of CharmTexts that a refusal is about.
enum class CharmField { Name, Grade, Slots, Skill1, Points1, Skill2, Points2 };

struct CharmRefusal {
  std::string Text;  // empty when the charm can be stored
  CharmField Field = CharmField::Name;
};

// The name an unnamed charm gets: "我的护石".
std::string DefaultCharmName();

// A charm's name holds at most this many characters: the width DefStone.Name declares.
constexpr size_t kMostCharmNameCharacters = 50;
// The characters of a GBK text (a byte from 0x81 on leads a character of two bytes).
size_t GbkCharacters(const std::string& gbk);

// Why the charm cannot be stored, in a sentence for the player (GBK); empty when it can. Fills
// an empty (or blank) name with DefaultCharmName().
std::string CheckCharm(const GameCatalogue& catalogue, CharmTexts& charm);
// The same, with the field the refusal is about.
CharmRefusal CheckCharmFields(const GameCatalogue& catalogue, CharmTexts& charm);

}  // namespace vexa
