// The subcommands of vexa-match. Each returns the process exit code.
#pragma once

#include <string>

namespace vexa {
class CMatchDatabase;
}

namespace vexa::cli {

// Lists every skill: name, keyword, skill system and threshold, in UTF-8.
int RunSkills(CMatchDatabase& db);

}  // namespace vexa::cli
