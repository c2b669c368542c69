// vexa-match as a function: parses a command line, opens the data files and runs the command.
// The native tool's main calls it once; the web planner's core calls it for each request on
// the player's data, so that both speak the same commands with the same checks and messages.
#pragma once

namespace vexa {
class CMatchDatabase;
}

namespace vexa::cli {

// Runs the command line `argv` (argv[0] is the program's name); output goes to stdout and
// stderr. Returns the exit code. The command works on `opened` when given (a caller that keeps
// the files open: --data-dir is then not read), else on the files the command line names.
int RunVexaMatch(int argc, char** argv, CMatchDatabase* opened = nullptr);

}  // namespace vexa::cli
