#pragma once
// A file written whole or not at all: the bytes go to a temporary file in the
// same directory, which replaces the named file only once it is complete, so
// a failed write (a full disk, the file-size limit) leaves the earlier file as
// it was and no half-written file behind. An end signal (platform/
// end_signals) removes the temporary files of the files not yet complete.
#include <cstddef>
#include <string>

namespace fx {

class AtomicFile {
 public:
  explicit AtomicFile(std::string name);  // raises the file error if it cannot be created
  ~AtomicFile();                          // not committed: the temporary file is removed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void Write(const void* data, size_t size);
  void Write(const std::string& text) { Write(text.data(), text.size()); }
  // Flushes, closes and renames into place.
  void Commit();

 private:
  [[noreturn]] void Fail(const char* what);
  void Flush();

  std::string name_;
  std::string temp_;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace fx
