// Ctrl+C during a long command: the first one asks the work to stop, so that the command can
// end cleanly (workers joined, "搜索已停止" said) instead of being killed mid-way.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace vexa::cli {

// From here until ReleaseInterrupt, SIGINT only sets the flag that Interrupted reads.
void CatchInterrupt();
// SIGINT ends the process again.
void ReleaseInterrupt();
// Whether SIGINT came since CatchInterrupt.
bool Interrupted();

// Runs `work` on a thread of its own while Ctrl+C sets `stop` (which the work watches), and
// returns once it has ended; SIGINT ends the process again afterwards.
template <typename Work>
void RunStoppable(std::atomic<bool>& stop, Work work) {
  std::atomic<bool> finished{false};
  CatchInterrupt();
  std::thread worker([&] {
    work();
    finished.store(true);
  });
  while (!finished.load()) {
    if (Interrupted()) stop.store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  worker.join();
  ReleaseInterrupt();
}

}  // namespace vexa::cli
