#include "cli/interrupt.h"

#include <atomic>
#include <csignal>

namespace vexa::cli {
namespace {

// Written by the signal handler: a lock-free atomic is what a handler may touch.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) { interrupted.store(true); }

}  // namespace

void CatchInterrupt() {
  interrupted.store(false);
  std::signal(SIGINT, OnInterrupt);
}

void ReleaseInterrupt() { std::signal(SIGINT, SIG_DFL); }

bool Interrupted() { return interrupted.load(); }

}  // namespace vexa::cli
