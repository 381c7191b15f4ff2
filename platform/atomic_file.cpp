#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/end_signals.hpp"
#include "platform/platform_error.hpp"

namespace fx {
namespace {

std::string DirectoryOf(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// The mode a newly created file would get: 0666 less the umask.
mode_t CreationMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A write past the file-size limit must be an error, not a signal.
void IgnoreFileSizeSignal() {
  static const bool done = [] { std::signal(SIGXFSZ, SIG_IGN); return true; }();
  (void)done;
}

// The temporary files not yet renamed into place, which an end signal
// removes. A file is created and listed under the one lock, so that the
// signal never finds one made and not yet listed. Never destroyed: a signal
// that comes while the program exits still finds them.
struct Temporaries {
  std::mutex lock;
  std::set<std::string> names;
};

void RemoveTemporaries();

Temporaries& TheTemporaries() {
  static Temporaries* const temporaries = [] {
    auto* t = new Temporaries;
    AtEndSignal(RemoveTemporaries);
    return t;
  }();
  return *temporaries;
}

void RemoveTemporaries() {
  Temporaries& t = TheTemporaries();
  t.lock.lock();  // kept: no file is made after this, the program ends
  for (const std::string& name : t.names) unlink(name.c_str());
}

void Forget(const std::string& temp) {
  Temporaries& t = TheTemporaries();
  std::lock_guard hold(t.lock);
  t.names.erase(temp);
}

}  // namespace

AtomicFile::AtomicFile(std::string name) : name_(std::move(name)) {
  IgnoreFileSizeSignal();
  std::string pattern = DirectoryOf(name_) + ".tmp-XXXXXX";
  int error = 0;
  {
    Temporaries& t = TheTemporaries();
    std::lock_guard hold(t.lock);
    fd_ = mkstemp(pattern.data());
    if (fd_ >= 0) t.names.insert(pattern);
    error = errno;
  }
  if (fd_ < 0) RaiseFileError(std::string("Cannot create file (") + std::strerror(error) + ")", name_);
  temp_ = pattern;
  fchmod(fd_, CreationMode());
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) close(fd_);
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    Forget(temp_);
  }
}

void AtomicFile::Write(const void* data, size_t size) {
  buffer_.append(static_cast<const char*>(data), size);
  if (buffer_.size() >= (1u << 16)) Flush();
}

void AtomicFile::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("Cannot write file");
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
}

void AtomicFile::Commit() {
  Flush();
  if (close(fd_) != 0) {
    fd_ = -1;
    Fail("Cannot write file");
  }
  fd_ = -1;
  if (rename(temp_.c_str(), name_.c_str()) != 0) Fail("Cannot replace file");
  // Forgotten only once renamed: a signal in between finds the name gone.
  Forget(temp_);
  temp_.clear();
}

void AtomicFile::Fail(const char* what) {
  const int e = errno;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  unlink(temp_.c_str());
  Forget(temp_);
  temp_.clear();
  RaiseFileError(std::string(what) + " (" + std::strerror(e) + ")", name_);
}

}  // namespace fx
