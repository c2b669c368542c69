#include "app/command_line.h"

#include <string_view>

namespace vexa {

std::string DataDirArgument(const std::vector<std::string>& arguments) {
  constexpr std::string_view kOption = "--data-dir";
  std::string dir;
  bool found = false;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == kOption && i + 1 < arguments.size()) {
      dir = arguments[++i];
      found = true;
    } else if (argument.size() > kOption.size() && argument.starts_with(kOption) &&
               argument[kOption.size()] == '=') {
      dir = argument.substr(kOption.size() + 1);
      found = true;
    }
  }
  if (found && !dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace vexa
