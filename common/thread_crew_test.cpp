// A crew runs its body on that many threads at once, returns only once
// every one is done, and the next crew finds the same threads waiting.
#include "common/thread_crew.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace fx {
namespace {

// The threads that ran a crew of `count`, each held until all of them had
// begun (so a crew that ran its bodies one after another would hang: the
// test's time limit catches that) and then a little longer, so that a crew
// that ended before its bodies shows.
std::set<std::thread::id> RunCrew(int count) {
  std::mutex m;
  std::condition_variable all_in;
  int in = 0;
  std::set<std::thread::id> ids;
  std::atomic<int> finished = 0;
  {
    ThreadCrew crew(count, [&] {
      {
        std::unique_lock lock(m);
        ids.insert(std::this_thread::get_id());
        if (++in == count) all_in.notify_all();
        all_in.wait(lock, [&] { return in == count; });
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ++finished;
    });
    EXPECT_EQ(crew.size(), count);
  }
  EXPECT_EQ(finished.load(), count);
  EXPECT_EQ(ids.size(), static_cast<size_t>(count));
  EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);
  return ids;
}

TEST(ThreadCrew, RunsOnSoManyThreadsAtOnceAndKeepsThem) {
  for (const int count : {1, 4, 9}) {
    SCOPED_TRACE(count);
    const std::set<std::thread::id> first = RunCrew(count);
    EXPECT_EQ(RunCrew(count), first);
  }
}

TEST(ThreadCrew, CrewsStartedTogetherEachGetTheirOwn) {
  std::vector<std::thread> callers;
  std::vector<std::set<std::thread::id>> ids(4);
  for (size_t c = 0; c < ids.size(); ++c) {
    callers.emplace_back([&, c] { ids[c] = RunCrew(3); });
  }
  for (std::thread& t : callers) t.join();
  std::set<std::thread::id> all;
  for (const auto& s : ids) all.insert(s.begin(), s.end());
  EXPECT_EQ(all.size(), 12u);
}

}  // namespace
}  // namespace fx
