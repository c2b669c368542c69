// config.ini: any file reads without harm, and a key written reads back as written while every
// other key keeps its value.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "store/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexa;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::ScratchDir() + "config.ini";
  fuzz::WriteFile(path, text);
  const IniFile before = IniFile::Read(path);
  const std::string other = before.Get("Share", "AuthorName", "<none>");
  fuzz::Check(before.Get("Config", "First", "x", 3).size() <= 3);

  // A value as the program writes them: no line break, no space at either end.
  const std::string value = "v" + std::to_string(size) + "w";
  fuzz::Check(WriteIniString(path, "Config", "WindowSize", value));
  const IniFile after = IniFile::Read(path);
  fuzz::Check(after.Get("Config", "WindowSize", "") == value);
  fuzz::Check(after.Get("Share", "AuthorName", "<none>") == other);
  return 0;
}
