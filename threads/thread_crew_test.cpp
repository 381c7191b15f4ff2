// A crew runs its body on that many threads at once, returns only once
// every one is done, and the next crew finds the same threads waiting.
#include "threads/thread_crew.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/test_support.hpp"

namespace fx {
namespace {

// Holds every caller until `count` of them have come: callers that could
// not all run at once would wait for ever, which the tests' time limit
// (testing::WithinOrAbort) reports.
class Gathering {
 public:
  explicit Gathering(int count) : count_(count) {}
  void Arrive() {
    std::unique_lock lock(m_);
    ids_.insert(std::this_thread::get_id());
    if (++in_ == count_) all_in_.notify_all();
    all_in_.wait(lock, [&] { return in_ == count_; });
  }
  std::set<std::thread::id> ids() const { return ids_; }

 private:
  std::mutex m_;
  std::condition_variable all_in_;
  const int count_;
  int in_ = 0;
  std::set<std::thread::id> ids_;
};

// The threads that ran a crew of `count`, all at once, each held a little
// after they have all begun, so that a crew that ended before its bodies
// shows.
std::set<std::thread::id> RunCrew(int count) {
  Gathering all(count);
  std::atomic<int> finished = 0;
  testing::WithinOrAbort(std::chrono::seconds(60), "a crew's threads all at once", [&] {
    ThreadCrew crew(count, [&] {
      all.Arrive();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ++finished;
    });
    EXPECT_EQ(crew.size(), count);
  });
  EXPECT_EQ(finished.load(), count);
  const std::set<std::thread::id> ids = all.ids();
  EXPECT_EQ(ids.size(), static_cast<size_t>(count));
  EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);
  return ids;
}

TEST(ThreadCrew, RunsOnSoManyThreadsAtOnceAndKeepsThem) {
  for (const int count : {1, 4, 9}) {
    SCOPED_TRACE(count);
    const std::set<std::thread::id> first = RunCrew(count);
    EXPECT_EQ(RunCrew(count), first);  // the threads the last crew left waiting
  }
}

// Crews of several callers at once: every body of all of them runs at the
// same time, so no thread serves two.
TEST(ThreadCrew, CrewsAtOnceEachHaveTheirOwnThreads) {
  constexpr int kCallers = 4, kEach = 3;
  Gathering all(kCallers * kEach);
  testing::WithinOrAbort(std::chrono::seconds(60), "a crew's threads all at once", [&] {
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
      callers.emplace_back([&] {
        ThreadCrew crew(kEach, [&] { all.Arrive(); });
        EXPECT_EQ(crew.size(), kEach);
      });
    }
    for (std::thread& t : callers) t.join();
  });
  EXPECT_EQ(all.ids().size(), static_cast<size_t>(kCallers * kEach));
}

// Every task once, whatever the threads and the tasks: fewer tasks than
// threads, none, and many more.
TEST(ThreadCrew, EachTaskOnCoresRunsEveryTaskOnce) {
  for (const int threads : {1, 3, 16}) {
    for (const int tasks : {0, 1, 2, 500}) {
      std::vector<std::atomic<int>> runs(static_cast<size_t>(tasks));
      ForEachTaskOnCores(tasks, threads, [&](int t) { ++runs[static_cast<size_t>(t)]; });
      for (int t = 0; t < tasks; ++t) EXPECT_EQ(runs[static_cast<size_t>(t)].load(), 1) << threads << " " << t;
    }
  }
}

}  // namespace
}  // namespace fx
