#pragma once
// Runs a built program of the suite as a user would: in a directory of its
// own, with answers piped to standard input, and keeps what it left.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fx::testing {

struct ProgramRun {
  int status = -1;           // exit status; 128 + signal number when killed
  std::string out;           // standard output
  std::string err;           // standard error
  std::filesystem::path dir; // where it ran

  std::string File(const std::string& name) const;  // a file it left ("" if none)
  bool Has(const std::string& name) const;
};

// A fresh empty directory under the system's temporary directory.
std::filesystem::path FreshDirectory();

// Runs bin/<name> in `dir` (a fresh directory when empty) with `input` as its
// standard input and no terminal; `args` are its command-line arguments (the
// suite's programs take none; the tools do).
ProgramRun RunProgram(const std::string& name, const std::string& input,
                      std::filesystem::path dir = {}, const std::vector<std::string>& args = {});

// Removes a directory and what is in it when the test is done with it.
struct DirectoryGuard {
  std::filesystem::path dir;
  ~DirectoryGuard();
};

// The path of a built program.
std::filesystem::path ProgramPath(const std::string& name);

// Every plain file in `dir`, name to bytes.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& dir);

}  // namespace fx::testing
