// --precision as a user meets it: the values it takes and the usage errors
// of the rest, the dialogue read into the format, and --precision single as
// the plain run itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program_run.hpp"

namespace fx {
namespace {

using testing::FilesIn;
using testing::ProgramRun;
using testing::RunProgram;

constexpr const char* kAnswers = "16\n10\n-2\n0.5\n-1.25\n1.25\n50\n";

TEST(PrecisionRun, BadValuesAreUsageErrorsThatTouchNothing) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {"connset5", {"--precision"}, "--precision needs single, double, extended or BITS"},
      {"connset5", {"--precision="}, "bad precision ''"},
      {"fillset3", {"--precision", "float"}, "bad precision 'float'"},
      {"rootbasin1", {"--precision", "63"}, "bad precision '63'"},
      {"connset2", {"--precision=65537"}, "bad precision '65537'"},
      {"fillset11", {"--precision", "1e3"}, "bad precision '1e3'"},
      {"connset5", {"--precision", "+256"}, "bad precision '+256'"},
      {"connset5", {"--precision", "Double"}, "bad precision 'Double'"},
      {"connset5", {"--precision", "double", "--precision=double"}, "--precision given twice"},
      {"hgtfill", {"--precision", "double"}, "unknown argument '--precision'"},
      {"hgtconn", {"--precision=256"}, "unknown argument '--precision=256'"},
      {"relief", {"--precision", "single"}, "unknown argument '--precision'"},
  };
  const auto dir = testing::FreshDirectory();
  const auto before = FilesIn(dir);
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(c.program, kAnswers, dir, c.args);
    EXPECT_EQ(run.status, 2) << c.says;
    EXPECT_EQ(run.out, "") << c.says;
    EXPECT_NE(run.err.find(std::string(c.program) + ": " + c.says), std::string::npos) << run.err;
    EXPECT_EQ(FilesIn(dir), before) << c.says;
  }
}

TEST(PrecisionRun, SingleIsThePlainRun) {
  const ProgramRun plain = RunProgram("fillset10", "16\n10\n-0.12\n0.75\n-1.6\n1.6\n-1\n1\n60\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--precision", "single"},
                                               std::vector<std::string>{"--precision=single"}}) {
    const ProgramRun single = RunProgram("fillset10", "16\n10\n-0.12\n0.75\n-1.6\n1.6\n-1\n1\n60\n", {}, args);
    EXPECT_EQ(single.status, 0);
    EXPECT_EQ(single.out, plain.out);
    EXPECT_TRUE(FilesIn(single.dir) == FilesIn(plain.dir));
  }
}

// Every value it takes runs; the dialogue asks again for an answer beyond
// the format's range, or one that is not zero but rounds to zero, and for
// N past 2147483647; a subnormal double is taken.
TEST(PrecisionRun, TheDialogueReadsIntoTheFormat) {
  for (const char* precision : {"double", "extended", "64", "0256", "65536"}) {
    const ProgramRun run = RunProgram("connset5", "4\n3\n-2\n0.5\n-1.25\n1.25\n30\n", {}, {"--precision", precision});
    EXPECT_EQ(run.status, 0) << precision << run.err;
    EXPECT_NE(run.out.find(" - done."), std::string::npos) << precision;
  }
  const ProgramRun run = RunProgram("connset5", "4\n3\n1e309\n-2\n1e-330\n4e-324\n-1.25\n1.25\n2147483648\n40000\n", {},
                                    {"--precision", "double"});
  EXPECT_EQ(run.status, 0) << run.err;
  size_t again = 0;
  for (size_t at = run.out.find("再入力してください"); at != std::string::npos;
       at = run.out.find("再入力してください", at + 1)) {
    ++again;
  }
  EXPECT_EQ(again, 3u) << run.out;
  // Single still asks again for 4e-324, which it cannot hold.
  const ProgramRun single = RunProgram("connset5", "4\n3\n-2\n4e-324\n0.5\n-1.25\n1.25\n30\n");
  EXPECT_NE(single.out.find("再入力してください"), std::string::npos);
  // With extended, 1e309 is a value; at 64 bits 1e-330 and far beyond.
  EXPECT_EQ(RunProgram("connset5", "4\n3\n-1e309\n0.5\n-1.25\n1.25\n30\n", {}, {"--precision=extended"})
                .out.find("再入力してください"),
            std::string::npos);
  EXPECT_EQ(RunProgram("connset5", "4\n3\n-2\n1e-99999\n-1.25\n1.25\n30\n", {}, {"--precision=64"})
                .out.find("再入力してください"),
            std::string::npos);
}

TEST(PrecisionRun, CombinesWithTheScreen) {
  const ProgramRun run = RunProgram("rootbasin3", "50\n30\n-1\n1\n-1\n1\n40\n", {}, {"--screen", "60x40", "--precision", "double"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.Has("rootbasin3.png"));
  EXPECT_FALSE(run.Has("b."));  // no plane files of a screen of another size, as without the option
}

}  // namespace
}  // namespace fx
