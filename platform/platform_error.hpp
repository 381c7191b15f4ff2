#pragma once
// The run-time errors of the machine. None of the programs handles an error
// itself: every one ends the run, and the program's main turns it into a
// message on standard error and an exit status.
#include <stdexcept>
#include <string>

namespace fx {

enum class ErrorKind {
  Overflow,             // 16-bit integer or single-precision range left
  DivisionByZero,
  SubscriptOutOfRange,  // an array index outside its bounds
  IllegalFunctionCall,  // a real function given an argument it has no value for
  InputPastEnd,         // the answers ran out at a prompt
  FileError,            // a file that cannot be opened, read, created or written
  Break,                // the break key
};

class PlatformError : public std::runtime_error {
 public:
  PlatformError(ErrorKind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  ErrorKind kind() const { return kind_; }

 private:
  ErrorKind kind_;
};

// The machine's own wording for each kind; file errors add the file's name.
const char* ErrorText(ErrorKind kind);

[[noreturn]] void Raise(ErrorKind kind);
[[noreturn]] void RaiseFileError(const std::string& what, const std::string& file);

// Exit statuses of a program.
inline constexpr int kExitError = 1;
inline constexpr int kExitBreak = 130;

}  // namespace fx
