#pragma once
// What the tests of the suite's pieces share (tests only: it needs GoogleTest).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/platform_error.hpp"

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
