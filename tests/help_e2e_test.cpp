// Every program of the list, asked what it is: --help says what the run
// really asks, --version the suite's version, and an argument it does not
// take ends it with status 2 before it draws or touches a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/command_line.hpp"
#include "tests/child_run.hpp"
#include "tests/program_run.hpp"

namespace fx {
namespace {

using fx::testing::DirectoryGuard;
using fx::testing::FilesIn;
using fx::testing::FreshDirectory;
using fx::testing::RunProgram;

struct Listed {
  std::string name;
  std::string folder;
};

std::vector<Listed> ProgramList() {
  std::ifstream in(FX_SOURCE_DIR "/programs.txt");
  std::vector<Listed> list;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Listed p;
    if (fields >> p.name >> p.folder) list.push_back(p);
  }
  return list;
}

void PrintTo(const Listed& p, std::ostream* out) { *out << p.name; }

bool RunsOnTheMachine(const Listed& p) { return p.folder != "tools"; }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first answers file of a program in examples/.
std::string ExampleAnswers(const std::string& name) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(FX_SOURCE_DIR "/examples")) {
    const std::string file = entry.path().filename().string();
    if (file.rfind(name + "-", 0) == 0 && entry.path().extension() == ".txt") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files.empty() ? "" : ReadFile(files.front());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The prompts of a piped run's transcript, each up to its "=".
std::vector<std::string> PromptsAsked(const std::string& transcript) {
  std::vector<std::string> prompts;
  for (const std::string& line : Lines(transcript)) {
    const size_t end = line.find(" = ");
    if (end == std::string::npos && line.ends_with(" =")) {
      prompts.push_back(line);
    } else if (end != std::string::npos) {
      prompts.push_back(line.substr(0, end + 2));
    }
  }
  return prompts;
}

// The prompts --help lists, each up to its "=", and the meaning after it.
struct HelpPrompt {
  std::string prompt;
  std::string meaning;
};
std::vector<HelpPrompt> PromptsListed(const std::string& help) {
  std::vector<HelpPrompt> prompts;
  bool in_list = false;
  for (const std::string& line : Lines(help)) {
    if (line.rfind("Prompts, in the order asked", 0) == 0) {
      in_list = true;
    } else if (in_list && line.rfind("  ", 0) == 0) {
      const size_t end = line.find(" =");
      if (end == std::string::npos) continue;  // a meaning's continuation
      std::string meaning = line.substr(end + 2);
      meaning.erase(0, meaning.find_first_not_of(' '));
      prompts.push_back({line.substr(2, end), meaning});
    } else if (in_list) {
      break;
    }
  }
  return prompts;
}

class EveryProgram : public ::testing::TestWithParam<Listed> {};

TEST_P(EveryProgram, HelpAndVersionSayWhatItIs) {
  const std::string& name = GetParam().name;
  const auto help = RunProgram(name, "", {}, {"--help"});
  DirectoryGuard help_dir{help.dir};
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: " + name, 0), 0u) << help.out;
  for (const char* part : {"\nExit status:\n", "\nFiles:\n", "\nOptions:\n", "  --help", "  --version"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << name << " lacks " << part;
  }
  EXPECT_TRUE(FilesIn(help.dir).empty());

  const auto version = RunProgram(name, "", {}, {"--version"});
  DirectoryGuard version_dir{version.dir};
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, name + " " + SuiteVersion() + "\n");

  // The first of the two is done, and the run ends there.
  for (const std::vector<std::string>& both : {std::vector<std::string>{"--help", "--version"},
                                               std::vector<std::string>{"--version", "--help"}}) {
    const auto run = RunProgram(name, "", {}, both);
    DirectoryGuard run_dir{run.dir};
    EXPECT_EQ(run.status, 0) << name << " " << both[0] << " " << both[1];
    EXPECT_EQ(run.out, both[0] == "--help" ? help.out : version.out) << name;
  }
}

// The manual pages are made from --help: an entry of a list ("  TAG  what
// it means", as the exit statuses and the files) keeps two blanks after its
// tag, and its further lines start where its meaning does; anything else
// the page would break into paragraphs of their own.
TEST_P(EveryProgram, HelpListsAreAlignedForTheManualPage) {
  const std::string& name = GetParam().name;
  const auto help = RunProgram(name, "", {}, {"--help"});
  DirectoryGuard help_dir{help.dir};
  bool in_list = false;
  size_t column = 0;
  for (const std::string& line : Lines(help.out)) {
    if (line == "Exit status:" || line == "Files:") {
      in_list = true;
      column = 0;
      continue;
    }
    if (!in_list) continue;
    if (line.empty()) {
      in_list = false;
      continue;
    }
    ASSERT_EQ(line.rfind("  ", 0), 0u) << name << ": " << line;
    if (line[2] != ' ') {  // an entry's first line
      const size_t tag_end = line.find(' ', 2);
      ASSERT_NE(tag_end, std::string::npos) << name << ": " << line;
      column = line.find_first_not_of(' ', tag_end);
      EXPECT_GE(column, tag_end + 2) << name << ": one blank after the tag: " << line;
    } else {
      EXPECT_EQ(line.find_first_not_of(' '), column) << name << ": " << line;
    }
  }
}

TEST_P(EveryProgram, AnArgumentItDoesNotTakeIsAUsageError) {
  const Listed& program = GetParam();
  std::vector<std::vector<std::string>> cases = {{"-x"}, {"--verbose"}, {"--help=yes"}};
  if (RunsOnTheMachine(program)) {  // planes2png takes a folder
    cases.push_back({"map.dat"});
    cases.push_back({"-"});
  }
  for (const auto& args : cases) {
    const auto dir = FreshDirectory();
    DirectoryGuard guard{dir};
    std::ofstream(dir / "b.") << "the run before";
    const auto run = RunProgram(program.name, "640\n400\n", dir, args);
    EXPECT_EQ(run.status, kExitUsage) << program.name << " " << args[0];
    EXPECT_EQ(run.err.rfind(program.name + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(program.name + " --help"), std::string::npos) << run.err;
    const auto files = FilesIn(dir);
    EXPECT_EQ(files.size(), 1u) << program.name << " " << args[0];
    EXPECT_EQ(ReadFile(dir / "b."), "the run before");
  }
}

// The programs that ask their questions on the machine's text screen.
class EveryDialogue : public ::testing::TestWithParam<Listed> {};

TEST_P(EveryDialogue, HelpListsThePromptsOfARunInTheirOrder) {
  const Listed& program = GetParam();
  const std::string answers = ExampleAnswers(program.name);
  ASSERT_FALSE(answers.empty()) << "no answers file for " << program.name;
  const auto dir = FreshDirectory();
  DirectoryGuard guard{dir};
  if (program.folder == "relief/program") {  // it reads the map hgtconn writes
    ASSERT_EQ(RunProgram("hgtconn", ExampleAnswers("hgtconn"), dir).status, 0);
  }
  const auto run = RunProgram(program.name, answers, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto help = RunProgram(program.name, "", {}, {"--help"});
  DirectoryGuard help_dir{help.dir};

  std::vector<std::string> listed;
  for (const HelpPrompt& p : PromptsListed(help.out)) {
    listed.push_back(p.prompt);
    EXPECT_FALSE(p.meaning.empty()) << program.name << ": no meaning for " << p.prompt;
  }
  EXPECT_EQ(listed, PromptsAsked(run.out)) << help.out;
}

std::vector<Listed> DialogueList() {
  std::vector<Listed> list = ProgramList();
  std::erase_if(list, [](const Listed& p) { return !RunsOnTheMachine(p); });
  return list;
}

const auto kName = [](const auto& info) { return info.param.name; };
INSTANTIATE_TEST_SUITE_P(Listed, EveryProgram, ::testing::ValuesIn(ProgramList()), kName);
INSTANTIATE_TEST_SUITE_P(Listed, EveryDialogue, ::testing::ValuesIn(DialogueList()), kName);

}  // namespace
}  // namespace fx
