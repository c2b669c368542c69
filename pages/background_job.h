// BackgroundJob: one piece of work at a time off the UI thread, for a page. The work runs on a
// thread of its own; its result comes back to the page's thread. Cancel drops the result at once
// (the page goes on as if the job had never run) and raises the flag the work watches, so that
// it ends soon; the thread is joined by the next Start or by the destructor.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "pages/ui_relay.h"

namespace vexa {

class BackgroundJob {
 public:
  explicit BackgroundJob(QObject* page) : relay_(page) {}
  // Cancels a running job and waits for its thread.
  ~BackgroundJob() {
    Cancel();
    Join();
  }
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // UI thread. Runs `work` on a new thread and then `done` with its result on the page's thread,
  // unless the job was cancelled first. A job still running is cancelled.
  template <typename Result>
  void Start(std::function<Result(const std::atomic<bool>& cancelled)> work,
             std::function<void(Result)> done) {
    Cancel();
    Join();
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    running_ = true;
    const int generation = relay_.Renew();
    thread_ = std::thread(
        [this, generation, cancelled = cancelled_, work = std::move(work), done = std::move(done)] {
          auto result = std::make_shared<Result>(work(*cancelled));
          relay_.Post(generation, [this, done, result] {
            running_ = false;
            done(std::move(*result));
          });
        });
  }

  // UI thread. Drops the result of the running job and tells its work to end; returns at once.
  void Cancel() {
    if (cancelled_) cancelled_->store(true);
    relay_.Renew();
    running_ = false;
  }

  // UI thread. Started, and neither delivered nor cancelled yet.
  bool Running() const { return running_; }

 private:
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  UiRelay relay_;
  std::shared_ptr<std::atomic<bool>> cancelled_;
  std::thread thread_;
  bool running_ = false;
};

}  // namespace vexa
