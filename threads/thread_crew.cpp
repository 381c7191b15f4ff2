#include "threads/thread_crew.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace fx {

int AllCores() {
  // The cores this process may run on (taskset, a container's share), not
  // every core of the machine: threads beyond them only take turns.
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int n = CPU_COUNT(&allowed);
    if (n > 0) return n;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

// Every thread started so far, each waiting for a crew to join or running
// its body. One lock guards them all: it is taken only when a crew starts
// and when one of its threads is done.
class KeptThreads {
 public:
  static KeptThreads& Shared() {
    // Never destroyed: its threads wait to the end of the process, which
    // ends them, so that no exit has to wait for one.
    static KeptThreads* const kept = new KeptThreads;
    return *kept;
  }

  void Start(ThreadCrew& crew, int count) {
    std::vector<Kept*> woken;
    {
      std::lock_guard lock(mutex_);
      for (; crew.size_ < count; ++crew.size_) {
        if (idle_.empty() && !StartOne()) break;
        woken.push_back(idle_.back());
        idle_.pop_back();
        woken.back()->crew = &crew;
      }
      crew.running_ = crew.size_;
    }
    // Each one begins while the next is woken.
    for (Kept* k : woken) k->wake.notify_one();
  }

  void Await(ThreadCrew& crew) {
    std::unique_lock lock(mutex_);
    crew.done_.wait(lock, [&] { return crew.running_ == 0; });
  }

 private:
  struct Kept {
    std::condition_variable wake;
    ThreadCrew* crew = nullptr;  // the crew it runs for; nullptr while idle
    std::thread thread;
  };

  // One more idle thread; false when the system starts no more.
  bool StartOne() {
    auto k = std::make_unique<Kept>();
    try {
      k->thread = std::thread([this, kept = k.get()] { Serve(*kept); });
    } catch (const std::system_error&) {
      return false;
    }
    k->thread.detach();  // see Shared()
    idle_.push_back(k.get());
    all_.push_back(std::move(k));
    return true;
  }

  void Serve(Kept& k) {
    std::unique_lock lock(mutex_);
    for (;;) {
      k.wake.wait(lock, [&] { return k.crew != nullptr; });
      ThreadCrew& crew = *k.crew;
      lock.unlock();
      crew.body_();
      lock.lock();
      k.crew = nullptr;
      idle_.push_back(&k);
      // Under the lock, so the crew, which waits for it, is still there.
      if (--crew.running_ == 0) crew.done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<Kept>> all_;
  std::vector<Kept*> idle_;
};

ThreadCrew::ThreadCrew(int count, std::function<void()> body) : body_(std::move(body)) {
  KeptThreads::Shared().Start(*this, count);
}

ThreadCrew::~ThreadCrew() { KeptThreads::Shared().Await(*this); }

void ForEachTaskOnCores(int tasks, int threads, const std::function<void(int)>& task) {
  std::atomic<int> next = 0;
  const auto take = [&] {
    for (int t; (t = next.fetch_add(1, std::memory_order_relaxed)) < tasks;) task(t);
  };
  const int helpers = std::min(threads, tasks) - 1;
  if (helpers <= 0) {
    take();
    return;
  }
  ThreadCrew crew(helpers, take);  // with none started this thread does it all
  take();
}

}  // namespace fx
