#pragma once
// A file the suite reads by name (a map, a picture, a plane file) is opened
// only when it is a regular file, after any link: a directory, a FIFO, a
// device or a socket is refused at once and never waited on, so that no
// name typed, given or recorded in a picture can keep a run waiting for a
// writer or reading a file that never ends. Standard input is not opened by
// name, and stays as it is.
#include <cstdio>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

namespace fx {

struct OpenedFile {
  int fd = -1;               // open for reading; -1 when refused
  int error = 0;             // the errno of a file that cannot be opened; EISDIR for a directory
  bool not_regular = false;  // a FIFO, a device, a socket
  bool ok() const { return fd >= 0; }
  // Why it is refused, in the system's words ("No such file or directory",
  // "Is a directory", "Not a regular file").
  std::string reason() const;
};

OpenedFile OpenRegularFile(const std::string& name);

// The same as a stdio stream ("rb"), or nullptr with `opened` saying why.
std::FILE* OpenRegularFileStream(const std::string& name, OpenedFile& opened);

// The same as an input stream over the file, which it closes.
class RegularFileStream : public std::istream {
 public:
  explicit RegularFileStream(const std::string& name);
  const OpenedFile& opened() const { return opened_; }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(int fd) : fd_(fd) {}
    ~Buffer() override;

   protected:
    int_type underflow() override;

   private:
    int fd_;
    char bytes_[1 << 16];
  };
  OpenedFile opened_;
  std::unique_ptr<Buffer> buffer_;
};

}  // namespace fx
