#include "machine/input_stream.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "machine/break_key.hpp"
#include "platform/platform_error.hpp"

namespace fx {
namespace {

// The break key pressed while the program waits for a line that never comes
// (pressed from another thread, as the window does, so that no signal
// interrupts the wait): the wait ends with the break at once, not when some
// input next arrives (here a line written after ten seconds, if the wait is
// still on).
TEST(InputStream, AWaitForALineEndsAtTheBreakKey) {
  InstallBreakKey();
  ClearBreak();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  InputStream in(fds[0]);
  std::thread key([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PressBreak();
  });
  std::promise<void> ended;
  std::thread rescue([w = fds[1], was_ended = ended.get_future()] {
    was_ended.wait_for(std::chrono::seconds(10));
    [[maybe_unused]] const ssize_t n = write(w, "late\n", 5);
  });
  const auto start = std::chrono::steady_clock::now();
  bool broke = false;
  try {
    const auto line = in.ReadLine();
    ADD_FAILURE() << "read a line instead: " << line.value_or("(end)");
  } catch (const PlatformError& e) {
    broke = e.kind() == ErrorKind::Break;
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  ended.set_value();
  EXPECT_TRUE(broke);
  EXPECT_LT(waited, std::chrono::seconds(5));
  key.join();
  rescue.join();
  ClearBreak();
  // Once the press is forgotten, the stream reads on as before.
  EXPECT_EQ(in.ReadLine(), "late");
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace fx
