/*
 * Turns the URL-encoded body of a share request into a SharedBuild, or into a refusal that names
 * the problem. ReadForm splits the body into a map of decoded names and values, then takes the
 * expected fields out one by one and checks each as it goes, so whatever is left in the map at the
 * end is an unknown field. The first failure stops the work; its text travels through `error` to
 * ParseShareForm, which wraps it as Status::Invalid. Nothing is kept between calls except the
 * constant field table.
 */
#include "share/service/shared_build.h"

#include <map>
#include <vector>

namespace vexa::service {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// '+' is a space, "%XY" the byte XY; false for a '%' without two hexadecimal digits.
bool UrlDecode(const std::string& encoded, std::string& out) {
  out.clear();
  for (size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // The index is checked before each digit is read, so an escape cut off by the end of the
      // text, such as "%4", counts as a bad digit. "%4A" gives 4 * 16 + 10 = 74, the byte 'J'.
      const int high = i + 1 < encoded.size() ? HexValue(encoded[i + 1]) : -1;
      const int low = i + 2 < encoded.size() ? HexValue(encoded[i + 2]) : -1;
      if (high < 0 || low < 0) return false;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return true;
}

bool ParseNumber(const std::string& text, int min, int max, int& value) {
  // Six digits reach at most 999999, so the sum below cannot overflow an int. Signs and spaces are
  // refused, leading zeros are accepted: "007" is 7.
  if (text.empty() || text.size() > 6) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= min && value <= max;
}

bool IsMac(const std::string& text) {
  if (text.size() != 17) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // Positions 2, 5, 8, 11 and 14 hold the separators: six pairs of digits and five dashes make
    // the 17 characters.
    const bool separator = i % 3 == 2;
    if (separator ? text[i] != '-' : HexValue(text[i]) < 0) return false;
  }
  return true;
}

struct TextField {
  const char* Name;
  size_t MaxBytes;
  bool Required;
  std::string SharedBuild::*Target;
};

// The order of the rows is the order of checking, so it decides which field a form with several
// faults is refused for.
const std::vector<TextField>& TextFields() {
  static const std::vector<TextField> kFields = {
      {"remark", 300, true, &SharedBuild::Remark},
      {"author_name", 100, true, &SharedBuild::Author},
      {"stone_str", 400, false, &SharedBuild::Charm},
      {"deco_str", 2000, false, &SharedBuild::Decorations},
      {"skill_point_str", 2000, false, &SharedBuild::SkillPoints},
      {"skill_str", 2000, false, &SharedBuild::Skills},
      {"cailiao_str", 2000, false, &SharedBuild::Materials},
      {"other_attribute", 400, false, &SharedBuild::Attributes},
  };
  return kFields;
}

// The index is also the index into PieceIds and PieceNames, so the order must stay that of those
// arrays.
const char* const kParts[5] = {"head", "body", "arm", "wst", "leg"};

// Line breaks and tabs are text (a description may have several lines); other control
// characters are not.
bool HasControlCharacter(const std::string& text) {
  for (const char c : text) {
    if (c == '\r' || c == '\n' || c == '\t') continue;
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and every
    // non-ASCII text would be refused.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

bool IsValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    unsigned int code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each following byte adds six bits. E4 BD A0 starts with 4, becomes 0x13D and then 0x4F60.
      code = (code << 6) | (next & 0x3F);
    }
    // A code that would fit a shorter sequence is overlong: E0 80 80 gives 0, below 0x800. F4 90
    // 80 80 gives 0x110000, past the last code point.
    const unsigned int smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

namespace {

std::optional<SharedBuild> ReadForm(const std::string& body, std::string& error) {
  if (body.size() > kMaxFormBytes) {
    error = "the form is longer than " + std::to_string(kMaxFormBytes) + " bytes";
    return std::nullopt;
  }
  std::string form = body;
  // Left in place, the line end would become part of the last field's value.
  if (form.size() >= 2 && form.compare(form.size() - 2, 2, "\r\n") == 0)
    form.resize(form.size() - 2);

  std::map<std::string, std::string> fields;
  size_t start = 0;
  // With `<=`, an empty form or a trailing '&' yields one more, empty pair, which is refused for
  // lacking '='. After the last pair `start` is size + 1, which ends the loop.
  while (start <= form.size()) {
    size_t end = form.find('&', start);
    if (end == std::string::npos) end = form.size();
    const std::string pair = form.substr(start, end - start);
    const size_t equals = pair.find('=');
    if (equals == std::string::npos) {
      error = "a field without '='";
      return std::nullopt;
    }
    std::string name, value;
    // Decoding comes after the splitting, so an escaped '&' or '=' stays inside its value. Only
    // the first '=' separates: "a=b=c" has the value "b=c".
    if (!UrlDecode(pair.substr(0, equals), name) || !UrlDecode(pair.substr(equals + 1), value)) {
      error = "an invalid percent escape";
      return std::nullopt;
    }
    if (!fields.emplace(name, value).second) {
      error = "the field " + name + " appears twice";
      return std::nullopt;
    }
    start = end + 1;
  }

  SharedBuild build;
  // Moves a field out of the map. It sets `error` only when the field is missing, so callers that
  // find `error` still empty know that the value itself was bad.
  auto take = [&fields, &error](const std::string& name, std::string& value) {
    auto found = fields.find(name);
    if (found == fields.end()) {
      error = "the field " + name + " is missing";
      return false;
    }
    value = std::move(found->second);
    fields.erase(found);
    return true;
  };
  for (const TextField& field : TextFields()) {
    std::string& value = build.*field.Target;
    if (!take(field.Name, value)) return std::nullopt;
    // The bound counts decoded bytes, not characters: 300 bytes hold 100 Chinese characters of
    // three bytes each.
    if (!IsValidUtf8(value) || HasControlCharacter(value) || value.size() > field.MaxBytes ||
        (field.Required && value.empty())) {
      error = std::string("the field ") + field.Name + " is not a valid text";
      return std::nullopt;
    }
  }
  std::string number;
  if (!take("weapon_slot_num", number) || !ParseNumber(number, 0, 3, build.WeaponSlots)) {
    if (error.empty()) error = "weapon_slot_num is not a number from 0 to 3";
    return std::nullopt;
  }
  for (int part = 0; part < 5; ++part) {
    const std::string prefix = kParts[part];
    if (!take(prefix + "_id", number) || !ParseNumber(number, 0, 299, build.PieceIds[part])) {
      if (error.empty()) error = prefix + "_id is not a number from 0 to 299";
      return std::nullopt;
    }
    std::string& name = build.PieceNames[part];
    if (!take(prefix + "_name", name)) return std::nullopt;
    // The name is required even when the piece's ID is 0.
    if (!IsValidUtf8(name) || HasControlCharacter(name) || name.empty() || name.size() > 200) {
      error = prefix + "_name is not a valid text";
      return std::nullopt;
    }
  }
  if (!take("mac", build.HardwareAddress) || !IsMac(build.HardwareAddress)) {
    if (error.empty()) error = "mac is not a hardware address";
    return std::nullopt;
  }
  if (!fields.empty()) {
    error = "an unknown field " + fields.begin()->first;
    return std::nullopt;
  }
  return build;
}

}  // namespace

Result<SharedBuild> ParseShareForm(const std::string& body) {
  std::string error;
  std::optional<SharedBuild> build = ReadForm(body, error);
  if (!build) return Status::Invalid(std::move(error));
  return std::move(*build);
}

}  // namespace vexa::service
