// One build as the share service receives it: the fields of the share request, decoded and
// checked. Texts are UTF-8.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "store/status.h"

namespace vexa::service {

struct SharedBuild {
  std::string Remark;
  std::string Author;
  int WeaponSlots = 0;
  std::array<int, 5> PieceIds{};  // head, body, arm, waist, leg; 0 for none
  std::array<std::string, 5> PieceNames;
  std::string Charm;            // stone_str
  std::string Decorations;      // deco_str, the remaining slots included
  std::string SkillPoints;      // skill_point_str
  std::string Skills;           // skill_str
  std::string Materials;        // cailiao_str
  std::string Attributes;       // other_attribute
  std::string HardwareAddress;  // mac
};

// The largest form the service reads. The HTTP library refuses a longer form body itself, with
// status 413, before it reaches the service.
constexpr size_t kMaxFormBytes = 8 * 1024;

// Reads a form body as the client sends it (one trailing "\r\n" allowed): every field present
// once, no other field, numbers in range, texts valid UTF-8 without control characters and
// within their bounds, the author and the remark not empty, the mac six hexadecimal pairs. On
// a refusal, Invalid says why.
Result<SharedBuild> ParseShareForm(const std::string& body);

// `text` is UTF-8 without overlong forms, surrogates or code points past U+10FFFF.
bool IsValidUtf8(const std::string& text);

}  // namespace vexa::service
