// The desktop program's own command-line options, read from the raw argument bytes.
#pragma once

#include <functional>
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

// Why the window cannot open, when no display is set for Qt to reach (no QT_QPA_PLATFORM,
// DISPLAY or WAYLAND_DISPLAY): what the player reads instead of a crash of the window system
// layer. Empty when there is one. `variable` gives an environment variable's value ("" unset).
std::string MissingDisplayMessage(const std::function<std::string(const char*)>& variable);

// The same when a display is named (`display`, as DISPLAY or WAYLAND_DISPLAY gives it) but the
// window system cannot be reached there: what the player reads instead of Qt's abort.
std::string UnreachableDisplayMessage(const std::string& display);

}  // namespace vexa
