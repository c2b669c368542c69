// UiRelay: hands what other threads report back to the thread of a page, tagged with a
// generation. Renew starts a new generation, after which whatever an earlier one still has on
// its way is dropped: a message of a stopped search or a cancelled share can never be taken for
// one of the current job.
#pragma once

#include <QObject>
#include <functional>

namespace vexa {

class UiRelay {
 public:
  // `context` is the page; what is posted runs on its thread, and not at all once it is gone.
  // The relay belongs to the page (it must not outlive it).
  explicit UiRelay(QObject* context) : context_(context) {}
  UiRelay(const UiRelay&) = delete;
  UiRelay& operator=(const UiRelay&) = delete;

  // UI thread. A new generation; messages of earlier ones are dropped from now on.
  int Renew() { return ++generation_; }
  int Current() const { return generation_; }

  // Any thread. Runs `fn` on the page's thread later, provided `generation` is still the
  // current one then.
  void Post(int generation, std::function<void()> fn) const;

 private:
  QObject* context_;
  int generation_ = 0;  // read and written on the page's thread only
};

}  // namespace vexa
