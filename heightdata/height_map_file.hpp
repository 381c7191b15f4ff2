#pragma once
// The height-map file "map.dat": a text file of one number a line, CR LF
// line ends, no end mark. Line 1 the number of columns, line 2 the number of
// rows, then the heights row by row, each row from its column 0.
// Written by the height-data programs, read by the relief renderer: both
// sides use this one module.
#include <memory>
#include <string>

#include "machine/arith.hpp"
#include "platform/atomic_file.hpp"

namespace fx {

// An integer line: sign character (blank or "-"), the digits, one blank, CR LF.
std::string IntegerLine(Int16 v);
// A value line: the value through "###.####", CR LF. A value too wide for the
// picture comes after a "%" (in full, or as d.dddddddE+XX past seven places).
std::string ValueLine(Real v);

// Writes the file whole or not at all: the lines go to a temporary file
// beside it, which replaces the named file only at Close. A run that stops
// before Close leaves an earlier file of the name as it was.
class HeightMapWriter {
 public:
  explicit HeightMapWriter(const std::string& file_name);  // file error if it cannot be created

  void WriteInteger(Int16 v) { file_.Write(IntegerLine(v)); }
  void WriteReal(Real v) { file_.Write(ValueLine(v)); }
  void Close() { file_.Commit(); }

 private:
  AtomicFile file_;
};

// Reads the file's numbers one item after the other, whatever the line
// structure between them. A file that cannot be opened, one that ends early
// and an item that is not a number raise the file error, naming the file and
// the line.
//
// An item is the text of one line, leading blanks skipped, up to the line
// end (CR LF or LF alone); blank lines between items are passed over. Blanks
// after the number are ignored. ReadInteger takes [+|-]digits in the 16-bit
// range; ReadReal takes a plain decimal number, optionally after a "%" (the
// writer's form for a value too wide for its picture).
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
