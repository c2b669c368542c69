/*
 * Decides where the three data files of a run lie. ChooseDataPaths tries a given folder, then the
 * program's folder, then the installed catalogue, and falls back to the program's folder if none
 * is found. It takes the environment as an argument; only FromProcess reads it from the process.
 */
#include "store/data_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vexa {
namespace {

std::string Variable(const char* name) {
  // getenv gives null for an unset variable, which must not be turned into a string.
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string WithSlash(std::string dir) {
  // An empty folder stays empty; a slash added to it would mean the root directory.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// An XDG base directory: the variable when it holds an absolute path (relative ones are
// invalid and ignored), else the default below the home directory.
std::string BaseDirectory(const std::string& variable, const std::string& home,
                          const char* fallback) {
  if (!variable.empty() && variable.front() == '/') return WithSlash(variable);
  return WithSlash(home) + fallback;
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  // The error code form does not throw, so a path that cannot be examined counts as no file.
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

DataEnvironment DataEnvironment::FromProcess() {
  DataEnvironment environment;
  environment.Home = Variable("HOME");
  if (environment.Home.empty()) {
    // Copied at once, since getpwuid may reuse its storage on a later call.
    if (const passwd* account = getpwuid(getuid())) environment.Home = account->pw_dir;
  }
  environment.XdgDataHome = Variable("XDG_DATA_HOME");
  environment.XdgConfigHome = Variable("XDG_CONFIG_HOME");
  return environment;
}

DataPaths DataPathsIn(const std::string& dir) {
  const std::string folder = WithSlash(dir);
  return {folder + "test.db", folder + "user.db", folder + "config.ini", false};
}

std::string DescribeDataPaths(const DataPaths& paths) {
  return "catalogue: " + paths.Catalogue + "\nuser data: " + paths.UserData +
         "\nsettings:  " + paths.Config;
}

DataPaths ChooseDataPaths(const std::string& dataDir, const std::string& programDir,
                          const DataEnvironment& environment) {
  if (!dataDir.empty()) return DataPathsIn(dataDir);
  const std::string beside = WithSlash(programDir);
  if (IsFile(beside + "test.db")) return DataPathsIn(beside);
  // From "/opt/x/bin/" this leads to "/opt/x/share/vexa-equip-matcher/test.db" once the ".." is
  // resolved below.
  const std::string installed = beside + "../share/" + kProgramDataFolder + "/test.db";
  if (!IsFile(installed)) return DataPathsIn(beside);  // reported as missing there
  std::error_code ec;
  const std::filesystem::path catalogue = std::filesystem::weakly_canonical(installed, ec);
  DataPaths paths;
  // If resolving fails, the path with ".." is kept, as it names the same file.
  paths.Catalogue = ec ? installed : catalogue.string();
  // The fallback must end with a slash because the folder name is joined on directly: home
  // "/home/me" gives "/home/me/.local/share/vexa-equip-matcher/user.db".
  paths.UserData = BaseDirectory(environment.XdgDataHome, environment.Home, ".local/share/") +
                   kProgramDataFolder + "/user.db";
  paths.Config = BaseDirectory(environment.XdgConfigHome, environment.Home, ".config/") +
                 kProgramDataFolder + "/config.ini";
  paths.MakeFolders = true;
  return paths;
}

}  // namespace vexa
