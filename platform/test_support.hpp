#pragma once
// What the tests of the suite's pieces share (tests only: it needs GoogleTest).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/platform_error.hpp"

namespace fx::testing {

// The kind of run-time error that run() raises; a test failure when it
// raises none.
ErrorKind ErrorKindOf(const auto& run) {
  try {
    run();
  } catch (const PlatformError& e) {
    return e.kind();
  }
  ADD_FAILURE() << "no error raised";
  return ErrorKind::Break;
}

// Runs `body`, and ends the whole test program if it has not returned within
// `limit`: threads that wait for ever cannot be stopped from outside.
inline void WithinOrAbort(std::chrono::seconds limit, const std::string& what,
                   const std::function<void()>& body) {
  std::mutex m;
  std::condition_variable finished;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (!finished.wait_for(lock, limit, [&] { return done; })) {
      std::fprintf(stderr, "hung: %s\n", what.c_str());
      std::abort();
    }
  });
  body();
  {
    std::lock_guard lock(m);
    done = true;
  }
  finished.notify_one();
  watchdog.join();
}

// Everything written to a temporary screen file so far.
inline std::string ReadBack(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

}  // namespace fx::testing
