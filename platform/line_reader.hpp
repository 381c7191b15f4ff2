#pragma once
// A text file read a line at a time, never past a bound: a line that does
// not end within it (a binary file, a file that never ends) is not read on
// into memory, so that the reader's bound is what a valid file may hold.
#include <cstddef>
#include <cstdio>
#include <string>

namespace fx {

enum class LineRead {
  Line,     // a line, without its LF (and a last line without one)
  TooLong,  // more than the bound: its first bound + 1 bytes, the rest unread
  End,      // the file ended before the line's first byte
  Error,    // a read error, errno set
};

// The next line of `file` into `line`, of at most `longest` bytes.
LineRead ReadLine(std::FILE* file, size_t longest, std::string& line);

}  // namespace fx
