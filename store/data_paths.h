// Where a run keeps its three data files: the catalogue (test.db), the player's data (user.db)
// and the settings (config.ini).
//
// A copy of the program with test.db beside it (a build tree, a portable folder) keeps all three
// beside the program. An installed program reads the catalogue from its data directory
// (<prefix>/share/vexa-equip-matcher/) and keeps user.db in $XDG_DATA_HOME/vexa-equip-matcher/
// and config.ini in $XDG_CONFIG_HOME/vexa-equip-matcher/ (by default ~/.local/share and
// ~/.config), since the directory it is installed in is no place for a player's data. A data
// folder given on the command line overrides both.
#pragma once

#include <string>

namespace vexa {

// The program's folder below the installed and the per-user data directories.
inline constexpr const char* kProgramDataFolder = "vexa-equip-matcher";

struct DataPaths {
  std::string Catalogue;
  std::string UserData;
  std::string Config;
  // True for the per-user directories, which are made on first use; a folder the player named
  // or the program's own folder is used as it is.
  bool MakeFolders = false;
};

// What the choice depends on, taken from the process by FromProcess.
struct DataEnvironment {
  std::string Home;           // $HOME, else the account's home directory
  std::string XdgDataHome;    // $XDG_DATA_HOME as set (empty when unset)
  std::string XdgConfigHome;  // $XDG_CONFIG_HOME as set
  static DataEnvironment FromProcess();
};

// `dataDir`: the folder given with --data-dir, empty when none; `programDir`: the folder of the
// running program. Both as bytes, ending with '/' when not empty.
DataPaths ChooseDataPaths(const std::string& dataDir, const std::string& programDir,
                          const DataEnvironment& environment);

// All three files in `dir` (ending with '/').
DataPaths DataPathsIn(const std::string& dir);

// Three lines naming the files, for --version: "catalogue: …", "user data: …", "settings: …".
std::string DescribeDataPaths(const DataPaths& paths);

}  // namespace vexa
