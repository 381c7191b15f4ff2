#include "platform/platform_error.hpp"

namespace fx {

const char* ErrorText(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Overflow: return "Overflow";
    case ErrorKind::DivisionByZero: return "Division by zero";
    case ErrorKind::SubscriptOutOfRange: return "Subscript out of range";
    case ErrorKind::IllegalFunctionCall: return "Illegal function call";
    case ErrorKind::InputPastEnd: return "Input past end";
    case ErrorKind::FileError: return "File error";
    case ErrorKind::Break: return "*Break*";
  }
  return "Error";
}

void Raise(ErrorKind kind) { throw PlatformError(kind, ErrorText(kind)); }

void RaiseFileError(const std::string& what, const std::string& file) {
  std::string message = what;
  message.append(": ").append(file);
  throw PlatformError(ErrorKind::FileError, message);
}

}  // namespace fx
