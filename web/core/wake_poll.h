// A worker thread's word to the page's worker script that its job has ended, so that the
// script polls at once instead of at its next turn.
#pragma once

namespace vexa::web {

// Safe from any thread; does nothing when no poll is waiting.
void WakePoll();

}  // namespace vexa::web
