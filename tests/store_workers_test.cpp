// The workers of the share service's store calls: a job that waited past its bound is told so,
// and stopping runs what was queued, then takes nothing more.
#include "share/service/store_workers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace vexa::service {
namespace {

using namespace std::chrono_literals;

TEST(StoreWorkersTest, AJobQueuedBehindASlowOneIsToldItIsLate) {
  StoreWorkers workers(1, 100ms);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<bool> firstLate, secondLate;
  ASSERT_TRUE(workers.Submit([&](bool late) {
    firstLate.set_value(late);
    released.wait();
  }));
  ASSERT_TRUE(workers.Submit([&](bool late) { secondLate.set_value(late); }));
  EXPECT_FALSE(firstLate.get_future().get());
  std::this_thread::sleep_for(300ms);  // the second job waits past its bound
  release.set_value();
  EXPECT_TRUE(secondLate.get_future().get());
}

TEST(StoreWorkersTest, StoppingRunsWhatWasQueuedAndRefusesMore) {
  StoreWorkers workers(2, 10s);
  std::mutex mutex;
  std::vector<int> ran;
  for (int job = 0; job < 50; ++job) {
    ASSERT_TRUE(workers.Submit([&, job](bool late) {
      EXPECT_FALSE(late);
      std::this_thread::sleep_for(1ms);
      std::lock_guard<std::mutex> lock(mutex);
      ran.push_back(job);
    }));
  }
  workers.Stop();
  EXPECT_EQ(ran.size(), 50u);
  bool refusedRan = false;
  EXPECT_FALSE(workers.Submit([&](bool) { refusedRan = true; }));
  workers.Stop();  // again: nothing to do
  EXPECT_FALSE(refusedRan);
}

}  // namespace
}  // namespace vexa::service
