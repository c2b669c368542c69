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
#include <vector>

namespace vexa {

// The keys of a settings file as read at one moment: a loader that needs several keys reads
// the file once.
class IniFile {
 public:
  // A missing or unreadable file reads as one without keys.
  static IniFile Read(const std::string& path);

  // The value of `key` in `section`, cut to `maxChars` bytes; `fallback` when the section or
  // the key is missing (an empty value is a value).
  std::string Get(const std::string& section, const std::string& key, const std::string& fallback,
                  size_t maxChars = 4096) const;

 private:
  struct Entry {
    std::string Section;
    std::string Key;
    std::string Value;
  };
  std::vector<Entry> entries_;  // in file order; the first of equal keys counts
};

// IniFile::Read(path).Get(...), for a single key.
std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& fallback,
                          size_t maxChars = 4096);

// Sets `key` in `section` to `value`, creating the file, the section or the key as needed and
// keeping every other line. The file is replaced atomically (ReplaceFile), so a failed write
// or a crash leaves the old one, with its mode; a symbolic link is followed and its target
// replaced. Returns false when the file could not be read or written.
bool WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);

}  // namespace vexa
