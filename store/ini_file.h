// Reading and writing keys of an INI-style settings file (config.ini) without touching the
// bytes of anything else in it.
//
// Values are kept exactly as stored, in whatever code page they were written (GBK for the
// system's own texts). Sections and keys match without regard to ASCII case; spaces around
// names and values are not part of them. Lines that are not "key=value" pairs or "[section]"
// headers (comments, blank lines) are kept as they are.
#pragma once

#include <cstddef>
#include <string>

namespace vexa {

// The value of `key` in `section` of the file at `path`, cut to `maxChars` bytes; `fallback`
// when the file, the section or the key is missing (an empty value is a value).
std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& fallback,
                          size_t maxChars = 4096);

// Sets `key` in `section` to `value`, creating the file, the section or the key as needed and
// keeping every other line. The file is replaced as a whole, so a failed write leaves the old
// one. Returns false when the file could not be read or written.
bool WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);

}  // namespace vexa
