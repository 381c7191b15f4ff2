#pragma once
// make()'s result, made on a thread of its own where the system starts
// one, else by the first thread that waits for it (a process at its limit
// of threads or of address space may start none): the same result either
// way, the work only elsewhere or later.
#include <future>
#include <system_error>
#include <utility>

namespace fx {

template <class Make>
auto Beside(Make make) -> std::future<decltype(make())> {
  try {
    return std::async(std::launch::async, make);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, std::move(make));
  }
}

}  // namespace fx
