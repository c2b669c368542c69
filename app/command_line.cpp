/*
 * Picks the program's own options out of the argument list and builds the texts it can print
 * without a window. Both scans start at index 1, since entry 0 is the program's name. The display
 * messages are returned, not printed, so the caller chooses the stream and the exit code.
 */
#include "app/command_line.h"

#include <string_view>

namespace vexa {

std::string DataDirArgument(const std::vector<std::string>& arguments) {
  constexpr std::string_view kOption = "--data-dir";
  std::string dir;
  bool found = false;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Takes the next argument whatever it looks like, and the extra ++i keeps that value from
    // being read as an option itself. A final --data-dir with nothing after it matches neither
    // branch and is ignored.
    if (argument == kOption && i + 1 < arguments.size()) {
      dir = arguments[++i];
      found = true;
    } else if (argument.size() > kOption.size() && argument.starts_with(kOption) &&
               argument[kOption.size()] == '=') {
      dir = argument.substr(kOption.size() + 1);
      found = true;
    }
  }
  // An empty directory stays empty, because a lone "/" would name the root folder.
  // "--data-dir=/srv/a" gives "/srv/a/".
  if (found && !dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool HasArgument(const std::vector<std::string>& arguments, const std::string& option) {
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == option) return true;
  }
  return false;
}

std::string DesktopUsage() {
  return "Usage: VexaEquipMatcher [--data-dir DIR] [Qt options]\n"
         "The armour-build planner's desktop program.\n\n"
         "  --data-dir DIR  keep test.db, user.db and config.ini in DIR\n"
         "                  (default: beside the program, or for an installed program the\n"
         "                  installed catalogue with user.db and config.ini in\n"
         "                  $XDG_DATA_HOME and $XDG_CONFIG_HOME)\n"
         "  --version       print the version and the files in use\n"
         "  --help          print this text\n";
}

std::string MissingDisplayMessage(const std::function<std::string(const char*)>& variable) {
  // One non-empty variable of the three is enough; a variable set to nothing counts as unset.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!variable(name).empty()) return {};
  }
  return "BrenloTalq配装器：没有可用的显示器（DISPLAY 和 WAYLAND_DISPLAY "
         "都没有设置），无法打开窗口。\n"
         "在图形桌面中启动，或使用不需要显示器的命令行工具 vexa-match。\n"
         "VexaEquipMatcher: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
         "the window cannot open. vexa-match needs none.\n";
}

std::string UnreachableDisplayMessage(const std::string& display) {
  return "BrenloTalq配装器：无法连接到显示器 " + display +
         "，无法打开窗口。\n"
         "在图形桌面中启动，或使用不需要显示器的命令行工具 vexa-match。\n"
         "VexaEquipMatcher: the display " +
         display +
         " cannot be reached; "
         "the window cannot open. vexa-match needs none.\n";
}

}  // namespace vexa
