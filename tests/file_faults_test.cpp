// Files that cannot be written: a directory the user may not write in, and
// the file-size limit reached part-way through a file. Each run stops with a
// clear message and a non-zero status; the files written before the fault
// are whole, the one that failed and all after it keep their earlier bytes,
// and no temporary file is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/child_run.hpp"

namespace fx {
namespace {

namespace fs = std::filesystem;
using testing::ChildSetup;
using testing::DirectoryGuard;
using testing::FilesIn;
using testing::FreshDirectory;
using testing::RunProgramWith;

constexpr const char* kSmallPicture = "64\n40\n-2\n0.5\n-1.25\n1.25\n20\n";
// A picture whose PNG is larger than a plane file: fine detail everywhere.
constexpr const char* kBusyPicture = "640\n400\n-0.75\n-0.74\n0.10\n0.11\n500\n";
constexpr const char* kSmallMap = "30\n30\n20\n-2.0\n0.5\n-1.25\n1.25\n50\n\n";
constexpr const char* kLargeMap = "101\n101\n20\n-2.0\n0.5\n-1.25\n1.25\n50\n\n";
constexpr const char* kRelief = "\n\n\n\n\n\n\n\n\n\n\n\n\n";  // Enter at every prompt

struct Step {
  const char* program;
  const char* input;
};

struct Fault {
  const char* what;
  Step earlier;                    // run first, in the fresh directory
  Step faulty;                     // then this, under the fault
  std::string message;             // on standard error, after "NAME: "
  std::set<std::string> replaced;  // plane files written whole before the fault
};

enum class Checked { Done, CannotSetUp };

// Runs the earlier step in a fresh directory, then the faulty one in the
// child set up by `setup` (in a directory it may not write when `read_only`),
// and checks what it left.
Checked CheckFault(const Fault& f, const ChildSetup& setup, bool read_only) {
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  const auto first = testing::RunProgram(f.earlier.program, f.earlier.input, dir);
  EXPECT_EQ(first.status, 0) << f.what << ": the earlier run: " << first.err;
  if (read_only) {
    using fs::perms;
    fs::permissions(dir, perms::owner_read | perms::owner_exec | perms::group_read |
                             perms::group_exec | perms::others_read | perms::others_exec);
  }
  const auto before = FilesIn(dir);

  const auto run = RunProgramWith(f.faulty.program, f.faulty.input, dir, setup);
  fs::permissions(dir, fs::perms::owner_all);
  if (run.setup_refused) return Checked::CannotSetUp;
  if (!run.setup_failure.empty()) {
    ADD_FAILURE() << f.what << ": the program could not be started: " << run.setup_failure;
    return Checked::Done;
  }
  EXPECT_EQ(run.status, 1) << f.what;
  EXPECT_EQ(run.err, std::string(f.faulty.program) + ": " + f.message + "\n") << f.what;

  const auto after = FilesIn(dir);
  for (const auto& [name, bytes] : after) {
    EXPECT_TRUE(before.count(name)) << f.what << ": a new file " << name;
  }
  for (const auto& [name, bytes] : before) {
    if (!after.count(name)) {
      ADD_FAILURE() << f.what << ": " << name << " is gone";
    } else if (f.replaced.count(name)) {
      EXPECT_NE(after.at(name), bytes) << f.what << ": " << name << " was not written";
      EXPECT_EQ(after.at(name).size(), 32007u) << f.what << ": " << name;
    } else {
      EXPECT_EQ(after.at(name), bytes) << f.what << ": " << name << " changed";
    }
  }
  return Checked::Done;
}

const Step kPicture{"connset5", kSmallPicture};
const Step kMap{"hgtconn", kSmallMap};
const Step kBusy{"connset5", kBusyPicture};
const std::set<std::string> kPlanes{"b.", "r.", "g.", "e."};

// As root, permissions do not stop a write: the run is made as "nobody".
TEST(FileFaults, ADirectoryThatCannotBeWrittenStopsTheRunAndKeepsItsFiles) {
  const Fault faults[] = {
      {"connset5", kMap, kPicture, "Cannot create file (Permission denied): b.", {}},
      {"hgtconn", kMap, kMap, "Cannot create file (Permission denied): map.dat", {}},
      {"relief", kMap, {"relief", kRelief}, "Cannot create file (Permission denied): b.", {}},
      {"planes2png", kMap, {"planes2png", ""}, "Cannot create file (Permission denied): planes.png", {}},
  };
  ChildSetup as_nobody;
  as_nobody.unprivileged = true;
  for (const Fault& f : faults) {
    if (CheckFault(f, as_nobody, true) == Checked::CannotSetUp) {
      GTEST_SKIP() << "cannot run a program as another user here (privileges refused)";
    }
  }
}

TEST(FileFaults, TheFileSizeLimitStopsTheRunAtTheFileThatOutgrowsIt) {
  struct Limited {
    rlim_t limit;
    Fault fault;
  };
  // A plane file is 32007 bytes, the busy picture's PNG over 50 KB, a map of
  // 101 x 101 heights over 100 KB.
  const Limited cases[] = {
      {20000, {"the first plane file", kPicture, kPicture, "Cannot write file (File too large): b.", {}}},
      {40000, {"the PNG", kPicture, kBusy, "Cannot write file (File too large): connset5.png", kPlanes}},
      {50000, {"map.dat", kMap, {"hgtconn", kLargeMap}, "Cannot write file (File too large): map.dat", {}}},
      {20000, {"relief's planes", kMap, {"relief", kRelief}, "Cannot write file (File too large): b.", {}}},
      {40000, {"planes2png's PNG", kBusy, {"planes2png", ""}, "Cannot write file (File too large): planes.png", {}}},
  };
  for (const Limited& c : cases) {
    ChildSetup limited;
    limited.file_size_limit = c.limit;
    if (CheckFault(c.fault, limited, false) == Checked::CannotSetUp) {
      GTEST_SKIP() << "setrlimit refused";
    }
  }
}

}  // namespace
}  // namespace fx
