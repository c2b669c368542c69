// The desktop program's own command-line options, read from the raw argument bytes.
#pragma once

#include <string>
#include <vector>

namespace vexa {

// The directory named by `--data-dir DIR` or `--data-dir=DIR` (the last one given), with a
// trailing '/'; empty when none is named. The bytes are kept exactly as given: a folder named
// in another encoding than UTF-8 must still reach the file system unchanged.
std::string DataDirArgument(const std::vector<std::string>& arguments);

// Whether `option` is among the arguments (after the program's name).
bool HasArgument(const std::vector<std::string>& arguments, const std::string& option);

// What --help prints.
std::string DesktopUsage();

}  // namespace vexa
