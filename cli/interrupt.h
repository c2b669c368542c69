// Ctrl+C during a long command: the first one asks the work to stop, so that the command can
// end cleanly (workers joined, "搜索已停止" said) instead of being killed mid-way.
#pragma once

namespace vexa::cli {

// From here until ReleaseInterrupt, SIGINT only sets the flag that Interrupted reads.
void CatchInterrupt();
// SIGINT ends the process again.
void ReleaseInterrupt();
// Whether SIGINT came since CatchInterrupt.
bool Interrupted();

}  // namespace vexa::cli
