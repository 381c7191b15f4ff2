/*
 * Checks the parsing by its return values: ParseScreenSize on a table of texts, and ParseArguments
 * through the Parse helper, which supplies the program's name as argv[0]. The programs are
 * ProgramInfo values made on the spot, with takes_screen on or off and takes_precision left at its
 * default, false.
 */
#include "platform/command_line.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace fx {
namespace {

TEST(ScreenSize, AcceptsEachSideFromOneTo16384) {
  struct Case {
    const char* text;
    std::optional<ScreenSize> size;
  };
  // The refusals reach different checks: "99999999999x1" fails by its eleven digits, "16385x10" by
  // range, "640X400" for want of a lower-case x, and "640x" by its empty height.
  const Case cases[] = {
      {"640x400", ScreenSize{640, 400}}, {"1x1", ScreenSize{1, 1}},
      {"16384x16384", ScreenSize{16384, 16384}}, {"0640x0400", ScreenSize{640, 400}},
      {"0x0", std::nullopt}, {"16385x10", std::nullopt}, {"10x16385", std::nullopt},
      {"12", std::nullopt}, {"", std::nullopt}, {"x", std::nullopt}, {"640x", std::nullopt},
      {"x400", std::nullopt}, {"640X400", std::nullopt}, {"+640x400", std::nullopt},
      {"640x-400", std::nullopt}, {"640 x400", std::nullopt}, {"640x400x2", std::nullopt},
      {"abcxdef", std::nullopt}, {"99999999999x1", std::nullopt},
      {"000640x400", ScreenSize{640, 400}}, {"640x0000000000400", ScreenSize{640, 400}},
      {"0000000000016384x1", ScreenSize{16384, 1}}, {"000016385x1", std::nullopt},
      {"00000x1", std::nullopt}, {"0000x", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseScreenSize(c.text), c.size) << c.text;
}

// The name has to go in front because ParseArguments starts at index 1 and would otherwise skip
// the first real argument. args is a copy, so the caller's list stays as it was.
ParsedArguments Parse(const ProgramInfo& info, std::vector<const char*> args) {
  args.insert(args.begin(), info.name);
  return ParseArguments(info, static_cast<int>(args.size()), args.data());
}

TEST(Arguments, NoneIsThePlainRun) {
  const ParsedArguments parsed = Parse({"connset5", "", true}, {});
  ASSERT_TRUE(parsed.run);
  EXPECT_FALSE(parsed.run->screen);
}

TEST(Arguments, ScreenInBothSpellings) {
  const ProgramInfo info{"connset5", "", true};
  for (const auto& args : {std::vector<const char*>{"--screen", "3840x2400"},
                           std::vector<const char*>{"--screen=3840x2400"}}) {
    const ParsedArguments parsed = Parse(info, args);
    ASSERT_TRUE(parsed.run);
    // The extra parentheses keep the macro from splitting the braces at their comma.
    EXPECT_EQ(parsed.run->screen, (ScreenSize{3840, 2400}));
  }
}

TEST(Arguments, WhatIsNotTakenIsAUsageError) {
  const ProgramInfo image{"connset5", "", true};
  const ProgramInfo relief{"relief", "", false};
  // relief takes no screen, so even a well-formed 640x400 is refused there; image refuses the
  // repeated option although both sizes agree.
  const std::vector<std::pair<ProgramInfo, std::vector<const char*>>> cases = {
      {image, {"--screen"}}, {image, {"--screen", "0x0"}}, {image, {"--screen", "12"}},
      {image, {"--screen", "640x400", "--screen", "640x400"}}, {image, {"-x"}},
      {image, {"file"}}, {relief, {"--screen", "640x400"}}, {relief, {"-"}},
  };
  for (const auto& [info, args] : cases) {
    const ParsedArguments parsed = Parse(info, args);
    EXPECT_FALSE(parsed.run) << args[0];
    EXPECT_EQ(parsed.exit_status, kExitUsage) << args[0];
  }
}

TEST(Arguments, HelpAndVersionEndTheRunWithSuccess) {
  for (const char* arg : {"--help", "--version"}) {
    const ParsedArguments parsed = Parse({"relief", "", false}, {arg});
    EXPECT_FALSE(parsed.run);
    EXPECT_EQ(parsed.exit_status, 0);
  }
}

}  // namespace
}  // namespace fx
