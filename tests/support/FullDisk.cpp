#include "support/FullDisk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool MountFullDisk(const std::string& folder, const std::map<std::string, std::string>& files) {
  if (geteuid() != 0) return false;
  if (unshare(CLONE_NEWNS) != 0) return false;
  // Mounts made from here on stay in this namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0777") != 0) {
    return false;
  }
  // The current folder still names the folder under the mount.
  if (chdir(folder.c_str()) != 0) return false;

  for (const auto& [name, bytes] : files) {
    const std::string path = folder + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    close(fd);
    if (!written) return false;
  }

  // Take up every block that is left.
  const std::string filler = folder + "/.filler";
  const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const std::vector<char> block(4096, 'x');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  const bool full = errno == ENOSPC;
  while (write(fd, block.data(), 1) > 0) {
  }
  close(fd);
  return full;
}

bool FailWritesAsOnAFullDisk() {
  // Past the limit a write fails with EFBIG; the signal that would end the process is ignored.
  if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) return false;
  const rlimit none{0, 0};
  return setrlimit(RLIMIT_FSIZE, &none) == 0;
}
