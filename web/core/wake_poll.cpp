#include "web/core/wake_poll.h"

#include <emscripten.h>

namespace vexa::web {

void WakePoll() {
  // Queued to the thread that owns the page's script; it runs when that thread is idle.
  MAIN_THREAD_ASYNC_EM_ASM({
    if (Module['vexaWakePoll']) Module['vexaWakePoll']();
  });
}

}  // namespace vexa::web
