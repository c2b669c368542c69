/*
 * Parses a settings file line by line, keeping each line's raw text beside its parsed meaning.
 * Reading flattens the lines into entries of section, key and value, which lookups scan in order.
 * Writing parses the file afresh, changes or adds one key line and hands the raw texts to
 * ReplaceFile. Each write therefore works on the file as it is now, not on an IniFile read
 * earlier.
 */
#include "store/ini_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "store/file_replace.h"

namespace vexa {
namespace {

// The carriage return counts as a space, so lines from a CRLF file parse like others.
std::string Trim(const std::string& text) {
  const char* spaces = " \t\r";
  const size_t first = text.find_first_not_of(spaces);
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(spaces);
  return text.substr(first, last - first + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// One line of the file, with what it means.
struct Line {
  std::string Text;  // as stored, without the line break
  bool IsSection = false;
  std::string Name;   // section name or key
  std::string Value;  // for key lines
  bool IsKey = false;
};

// The first '=' splits a pair: " a = b=c " gives the name a and the value b=c, while Text stays as
// read. A line that opens with '[' but has no ']' is neither section nor key.
Line Parse(const std::string& text) {
  Line line;
  line.Text = text;
  const std::string trimmed = Trim(text);
  if (trimmed.size() >= 2 && trimmed.front() == '[') {
    const size_t close = trimmed.find(']');
    if (close != std::string::npos) {
      line.IsSection = true;
      line.Name = Trim(trimmed.substr(1, close - 1));
    }
    return line;
  }
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return line;
  const size_t equals = trimmed.find('=');
  if (equals == std::string::npos) return line;
  line.IsKey = true;
  line.Name = Trim(trimmed.substr(0, equals));
  line.Value = Trim(trimmed.substr(equals + 1));
  return line;
}

// Reads the lines of the file; a missing file has none. False when the file exists but cannot
// be read.
bool ReadLines(const std::string& path, std::vector<Line>& lines) {
  std::error_code ec;
  // A missing file leaves ec clear and succeeds with no lines; an error while looking sets it and
  // fails.
  if (!std::filesystem::exists(path, ec)) return !ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text;
  while (std::getline(in, text)) lines.push_back(Parse(text));
  return !in.bad();
}

}  // namespace

IniFile IniFile::Read(const std::string& path) {
  IniFile file;
  std::vector<Line> lines;
  if (!ReadLines(path, lines)) return file;
  // Points into lines, which the loop does not change. It is null until the first header, so keys
  // above it are skipped.
  const std::string* section = nullptr;
  for (const Line& line : lines) {
    if (line.IsSection) {
      section = &line.Name;
    } else if (section && line.IsKey) {
      file.entries_.push_back({*section, line.Name, line.Value});
    }
  }
  return file;
}

std::string IniFile::Get(const std::string& section, const std::string& key,
                         const std::string& fallback, size_t maxChars) const {
  for (const Entry& entry : entries_) {
    if (SameName(entry.Section, section) && SameName(entry.Key, key)) {
      return entry.Value.substr(0, maxChars);
    }
  }
  return fallback.substr(0, maxChars);
}

std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& fallback, size_t maxChars) {
  return IniFile::Read(path).Get(section, key, fallback, maxChars);
}

bool WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value) {
  std::vector<Line> lines;
  if (!ReadLines(path, lines)) return false;

  // Where the key is, or where the section ends (to add it there).
  bool inSection = false;
  bool sectionFound = false;
  size_t insertAt = lines.size();
  size_t keyAt = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.IsSection) {
      // The search stops at the next header, so a key is added to the first section of that name,
      // where Get finds it first.
      if (inSection) break;
      inSection = SameName(line.Name, section);
      if (inSection) {
        sectionFound = true;
        insertAt = i + 1;
      }
    } else if (inSection) {
      if (line.IsKey && SameName(line.Name, key)) {
        keyAt = i;
        break;
      }
      // Blank lines do not move the insertion point: for [A], x=1, a blank line and [B], a new key
      // of A goes in at index 2, before the blank.
      if (!Trim(line.Text).empty()) insertAt = i + 1;
    }
  }
  const std::string keyLine = key + "=" + value;
  if (keyAt < lines.size()) {
    lines[keyAt].Text = keyLine;
  } else if (sectionFound) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), Parse(keyLine));
  } else {
    lines.push_back(Parse("[" + section + "]"));
    lines.push_back(Parse(keyLine));
  }

  // A file written on Windows keeps its CRLF line breaks.
  const bool crlf =
      !lines.empty() && !lines.front().Text.empty() && lines.front().Text.back() == '\r';
  std::ostringstream out;
  for (const Line& line : lines) {
    out << line.Text;
    // Lines read from a CRLF file still end in their own carriage return, so only those without
    // one, such as a new key line, get it here.
    if (crlf && (line.Text.empty() || line.Text.back() != '\r')) out << '\r';
    out << '\n';
  }
  return ReplaceFile(path, out.str()).IsOk();
}

}  // namespace vexa
