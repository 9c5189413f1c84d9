#include "platform/files/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {
// Short against a save's length, long against the cost of asking again.
constexpr auto RETRY_EVERY = std::chrono::milliseconds(5);
}  // namespace

TFileLock::TFileLock(const std::string& lockPath, int waitMs) {
  _fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (_fd < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (flock(_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      // A file system without locks (some network ones) is used without; only a holder that
      // does not let go keeps the save from going ahead.
      _busy = errno == EWOULDBLOCK;
      close(_fd);
      _fd = -1;
      return;
    }
    std::this_thread::sleep_for(RETRY_EVERY);
  }
}

TFileLock::~TFileLock() {
  if (_fd >= 0) close(_fd);  // closing lets the lock go
}
