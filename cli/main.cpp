// vexa-match: the planner's command-line tool.
#include "cli/run.h"

int main(int argc, char** argv) { return vexa::cli::RunVexaMatch(argc, argv); }
