// The threads that make the share service's store calls, so that none of them holds the event
// loop: a store call may wait seconds for its database, and an event-loop thread that waits
// holds every connection it serves.
//
// A job waits in a queue for a worker. One that waited longer than its bound is told so and
// makes no store call (the answer then is "busy", at once), so a request costs at most that
// wait and its own call, whatever the requests before it met.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vexa::service {

class StoreWorkers {
 public:
  // `late` is true when the job waited longer than `mostWait` for its worker. A job must not
  // throw.
  using Job = std::function<void(bool late)>;

  StoreWorkers(unsigned threads, std::chrono::milliseconds mostWait);
  ~StoreWorkers();
  StoreWorkers(const StoreWorkers&) = delete;
  StoreWorkers& operator=(const StoreWorkers&) = delete;

  // Queues `job`; false (and `job` not run) once Stop has begun.
  bool Submit(Job job);
  // Runs the jobs queued already, then ends the threads; idempotent.
  void Stop();

 private:
  using Clock = std::chrono::steady_clock;
  struct Queued {
    Job Run;
    Clock::time_point Since;
  };
  void Work();

  const std::chrono::milliseconds mostWait_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<Queued> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace vexa::service
