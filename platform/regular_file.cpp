#include "platform/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fx {
namespace {

// What a file that is not regular is refused as.
OpenedFile Refused(const struct stat& info) {
  OpenedFile opened;
  if (S_ISDIR(info.st_mode)) {
    opened.error = EISDIR;
  } else {
    opened.not_regular = true;
  }
  return opened;
}

OpenedFile Failed(int error) {
  OpenedFile opened;
  opened.error = error;
  return opened;
}

}  // namespace

std::string OpenedFile::reason() const {
  if (not_regular) return "Not a regular file";
  return std::strerror(error);
}

OpenedFile OpenRegularFile(const std::string& name) {
  // Looked at first, so that no device is ever opened; then opened without
  // waiting, in case the name has become a FIFO in between, and looked at
  // again as opened.
  struct stat info{};
  if (stat(name.c_str(), &info) != 0) return Failed(errno);
  if (!S_ISREG(info.st_mode)) return Refused(info);
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Failed(errno);
  if (fstat(fd, &info) != 0) {
    const int error = errno;
    close(fd);
    return Failed(error);
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    return Refused(info);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  OpenedFile opened;
  opened.fd = fd;
  return opened;
}

std::FILE* OpenRegularFileStream(const std::string& name, OpenedFile& opened) {
  opened = OpenRegularFile(name);
  if (!opened.ok()) return nullptr;
  std::FILE* file = fdopen(opened.fd, "rb");
  if (file == nullptr) {
    const int fd = opened.fd;
    opened = Failed(errno);
    close(fd);
  }
  return file;
}

RegularFileStream::RegularFileStream(const std::string& name)
    : std::istream(nullptr), opened_(OpenRegularFile(name)) {
  if (!opened_.ok()) {
    setstate(std::ios::failbit);
    return;
  }
  buffer_ = std::make_unique<Buffer>(opened_.fd);
  rdbuf(buffer_.get());
}

RegularFileStream::Buffer::~Buffer() { close(fd_); }

RegularFileStream::int_type RegularFileStream::Buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    const ssize_t n = ::read(fd_, bytes_, sizeof bytes_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return traits_type::eof();
    setg(bytes_, bytes_, bytes_ + n);
    return traits_type::to_int_type(*gptr());
  }
}

}  // namespace fx
