#pragma once
// Threads kept from one picture to the next. Starting a thread costs tens
// of microseconds, paid by the drawing thread before its last worker
// starts, and joining the workers of a picture some hundreds, after it is
// done: on a picture drawn in ten milliseconds by every core, several
// hundredths of its time. A crew instead wakes threads that wait for work,
// and leaves them waiting.
#include <condition_variable>
#include <functional>

namespace fx {

// The number of threads to use: every core this process may run on.
int AllCores();

// body() runs once on each of up to `count` threads, at once. The crew ends
// (its destructor returns) once every one of them has returned.
class ThreadCrew {
 public:
  ThreadCrew(int count, std::function<void()> body);
  ~ThreadCrew();
  ThreadCrew(const ThreadCrew&) = delete;
  ThreadCrew& operator=(const ThreadCrew&) = delete;

  // How many threads run body: fewer than asked only when the system would
  // start no more, none when it started none.
  int size() const { return size_; }

 private:
  friend class KeptThreads;
  const std::function<void()> body_;
  int size_ = 0;
  int running_ = 0;  // guarded by the kept threads' lock, as is done_'s wait
  std::condition_variable done_;
};

// task(0), task(1), ... task(tasks - 1), each once, on up to `threads`
// threads at once (this one among them, the rest from the kept threads),
// in no fixed order; returns once all are done. A task must not throw.
void ForEachTaskOnCores(int tasks, int threads, const std::function<void(int task)>& task);

}  // namespace fx
