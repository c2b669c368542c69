#include "share/service/store_workers.h"

#include <utility>

namespace vexa::service {

StoreWorkers::StoreWorkers(unsigned threads, std::chrono::milliseconds mostWait)
    : mostWait_(mostWait) {
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

StoreWorkers::~StoreWorkers() { Stop(); }

bool StoreWorkers::Submit(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return false;
    jobs_.push_back({std::move(job), Clock::now()});
  }
  queued_.notify_one();
  return true;
}

void StoreWorkers::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void StoreWorkers::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and nothing left to run
    Queued job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job.Run(Clock::now() - job.Since > mostWait_);
    lock.lock();
  }
}

}  // namespace vexa::service
