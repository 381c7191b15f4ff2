#pragma once
// The height-map file "map.dat": a text file of one number a line, CR LF
// line ends, no end mark. Line 1 the number of columns, line 2 the number of
// rows, then the heights row by row, each row from its column 0.
// Written by the height-data programs, read by the relief renderer: both
// sides use this one module.
#include <memory>
#include <string>

#include "common/arith.hpp"

namespace fx {

// An integer line: sign character (blank or "-"), the digits, one blank, CR LF.
std::string IntegerLine(Int16 v);
// A value line: the value through "###.####", CR LF.
std::string ValueLine(Real v);

// Reads the file's numbers one item after the other, whatever the line
// structure between them. A file that cannot be opened, one that ends early
// and an item that is not a number raise the file error, naming the file and
// the line.
class HeightMapReader {
 public:
  explicit HeightMapReader(const std::string& file_name);
  ~HeightMapReader();
  HeightMapReader(const HeightMapReader&) = delete;
  HeightMapReader& operator=(const HeightMapReader&) = delete;

  Int16 ReadInteger();
  Real ReadReal();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace fx
