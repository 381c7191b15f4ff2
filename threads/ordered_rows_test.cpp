// The row ring under load: any number of workers against any number of
// slots must hand every row back once, in order, in the slot it was computed
// in, with every part of a row split at the end, and never wait for ever. A
// hang is reported as such, not left to the test runner's time limit.
#include "threads/ordered_rows.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/test_support.hpp"

namespace fx {
namespace {

struct Shape {
  int rows, threads, slots, parts = 1;
};

// What compute leaves in a slot, and what commit checks there: a row's mark
// and a sum written over several steps, per part, so that two rows in one
// slot at once, a part computed twice or not at all, or a commit before its
// compute has finished, shows.
struct Slot {
  std::vector<int> row;
  std::vector<long> sum;
};

long SumOf(int row, int part) { return 1000L * row + part + 999 * 1000 / 2; }

TEST(OrderedRows, EveryRowOnceInOrderForAnyThreadsAndSlots) {
  const Shape shapes[] = {
      {2000, 8, 4},   // more workers than slots
      {2000, 32, 2},  // many more
      {500, 16, 1},   // one slot for all
      {2000, 3, 8},   // fewer workers than slots
      {1, 4, 2},      {0, 4, 2}, {7, 1, 3},  // no row, one row, one thread
      // The last `threads` rows in parts: as many rows as threads, more
      // threads than rows, one slot shared by every part, and one thread.
      {2000, 8, 4, 5}, {6, 6, 3, 8}, {5, 16, 2, 3}, {300, 12, 1, 4}, {9, 1, 3, 4},
  };
  for (const Shape& shape : shapes) {
    const std::string what = std::to_string(shape.rows) + " rows, " +
                             std::to_string(shape.threads) + " threads, " +
                             std::to_string(shape.slots) + " slots, " +
                             std::to_string(shape.parts) + " parts";
    SCOPED_TRACE(what);
    for (int repeat = 0; repeat < 5; ++repeat) {
      std::vector<Slot> ring(static_cast<size_t>(shape.slots),
                             Slot{std::vector<int>(static_cast<size_t>(shape.parts), -1),
                                  std::vector<long>(static_cast<size_t>(shape.parts), 0)});
      std::vector<int> committed;
      bool slot_mismatch = false;
      int split = 0;  // rows committed in more than one part
      testing::WithinOrAbort(std::chrono::seconds(60), what, [&] {
        ForRowPartsInOrder(
            shape.rows, shape.parts, shape.threads, shape.slots,
            [&](int s, int row, int part, int) {
              Slot& slot = ring[static_cast<size_t>(s)];
              slot.row[static_cast<size_t>(part)] = row;
              long& sum = slot.sum[static_cast<size_t>(part)];
              sum = 1000L * row + part;
              for (int k = 0; k < 1000; ++k) sum += k;
            },
            [&](int s, int row, int parts) {
              const Slot& slot = ring[static_cast<size_t>(s)];
              for (int part = 0; part < parts; ++part) {
                if (slot.row[static_cast<size_t>(part)] != row ||
                    slot.sum[static_cast<size_t>(part)] != SumOf(row, part)) {
                  slot_mismatch = true;
                }
              }
              split += parts > 1;
              committed.push_back(row);
            });
      });
      ASSERT_FALSE(slot_mismatch);
      ASSERT_EQ(committed.size(), static_cast<size_t>(shape.rows));
      for (int row = 0; row < shape.rows; ++row) ASSERT_EQ(committed[static_cast<size_t>(row)], row);
      const int expect_split = shape.threads > 1 && shape.rows > 1 && shape.parts > 1
                                   ? std::min(shape.rows, shape.threads) : 0;
      ASSERT_EQ(split, expect_split);
    }
  }
}

TEST(OrderedRows, AnErrorInCommitStopsTheWorkersAndComesOutOnce) {
  for (const Shape& shape : {Shape{2000, 16, 3}, Shape{2000, 4, 64}}) {
    SCOPED_TRACE(std::to_string(shape.threads) + " threads, " + std::to_string(shape.slots) + " slots");
    int committed = 0;
    testing::WithinOrAbort(std::chrono::seconds(60), "an error in commit", [&] {
      EXPECT_THROW(ForRowsInOrder(
                       shape.rows, shape.threads, shape.slots, [](int, int) {},
                       [&](int, int row) {
                         if (row == 100) throw std::runtime_error("row 100");
                         ++committed;
                       }),
                   std::runtime_error);
    });
    EXPECT_EQ(committed, 100);
  }
}

// Rows with no room left for a thread's stack: exits 0 when every row was
// committed once, in order.
[[noreturn]] void RowsWithoutRoomForThreads() {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlimit limit{static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + (4 << 20)), RLIM_INFINITY};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::exit(2);
  std::vector<int> committed;
  ForRowPartsInOrder(
      600, 4, 8, 4, [](int, int, int, int) {}, [&](int, int row, int) { committed.push_back(row); });
  const bool in_order = committed.size() == 600 && std::ranges::is_sorted(committed) &&
                        std::adjacent_find(committed.begin(), committed.end()) == committed.end();
  std::exit(in_order ? 0 : 1);
}

// A system that starts no more threads leaves every row to the calling
// thread, in order, instead of waiting for workers that never come. In a
// process of its own, whose kept threads are not yet started.
TEST(OrderedRowsDeathTest, WithoutThreadsTheCallerDoesEveryRow) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RowsWithoutRoomForThreads(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace fx
