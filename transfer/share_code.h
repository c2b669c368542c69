// Share codes: a saved build as one short line of text that needs no server (a chat line, a
// forum post), and back.
//
// A code is "BT1" (the format, version 1) followed by URL-safe Base64 (no padding) of the
// build packed into bits (name and remark as GBK bytes, the five pieces, the charm, the weapon
// slots, sex and occupation, the decoration plan) and a CRC-32 of it. Blanks aside, a changed,
// dropped or added character, and any text not made here, fails the checksum or the framing
// and is refused; a code is decoded only when every field is in range and it ends where the build
// ends. A typical build with a short name and no remark takes about 50 characters.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "store/build.h"
#include "store/status.h"

namespace vexa {

class CMatchDatabase;
class GameCatalogue;
struct SavedBuildRow;

// The build a code carries: the values of a FavorMatch row but its ID.
struct CodedBuild {
  std::string Name;    // GBK
  std::string Remark;  // GBK
  Build Value;

  bool operator==(const CodedBuild&) const = default;
};

// The build of a saved row; Invalid, saying why (GBK), when a value the program never writes
// (one edited by hand) cannot be put in a code.
Result<CodedBuild> BuildOfSavedRow(const SavedBuildRow& row);

// The row `build` describes, with ID 0 (as it would be saved).
SavedBuildRow SavedRowOf(const CodedBuild& build);

// Saves `build` as a new saved build: the FavorMatch row it came from, but for its ID. An
// empty name becomes DefaultCodedBuildName(). 0 on success, 1 after a reported failure.
int AddCodedBuild(CMatchDatabase& db, const CodedBuild& build);
std::string DefaultCodedBuildName();  // "分享码导入的配装"

// The code of `build`; Invalid, saying which (GBK), when a value is outside what a code holds.
Result<std::string> EncodeShareCode(const CodedBuild& build);

// The code in a text that carries words around it, as a chat passes it on
// ("分享码：BT1…，快来试试"): from the first "BT" that starts a word (at the start, or after a
// character no code holds) up to the first character other than a blank that no code holds. The
// text as it is when no "BT" starts a word. Bytes of any encoding: only ASCII letters, digits, '-'
// and '_' are code.
std::string FindShareCode(const std::string& text);

// The build of `code` (blanks in or around it are ignored); Invalid, saying why (GBK), for a
// damaged code, one made elsewhere, or one whose pieces, charm grade or skill systems the
// catalogue lacks. ReadShareCode does the same but for the catalogue.
Result<CodedBuild> ReadShareCode(const std::string& code);
Result<CodedBuild> DecodeShareCode(const GameCatalogue& catalogue, const std::string& code);

}  // namespace vexa
