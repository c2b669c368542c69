#include "pages/ui_relay.h"

#include <utility>

namespace vexa {

void UiRelay::Post(int generation, std::function<void()> fn) const {
  // Queued on the page: Qt drops the call when the page has been destroyed in between.
  QMetaObject::invokeMethod(
      context_,
      [this, generation, fn = std::move(fn)] {
        if (generation == generation_) fn();
      },
      Qt::QueuedConnection);
}

}  // namespace vexa
