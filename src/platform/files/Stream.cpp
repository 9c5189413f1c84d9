#include "platform/files/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files/EmbeddedFiles.h"

namespace {

bool IsEmbeddedPath(const std::string& path) {
  return path.compare(0, INCBIN_PREFIX.size(), INCBIN_PREFIX) == 0;
}

/// A file on disk, open for reading or for writing.
class FileStream : public TStream {
 public:
  FileStream(std::FILE* file, bool writable) : _file(file), _writable(writable) {}
  ~FileStream() override {
    if (_file) std::fclose(_file);
  }

  long Size() override {
    if (!_file) return 0;
    if (_writable) std::fflush(_file);
    struct stat info {};
    if (fstat(fileno(_file), &info) != 0) return 0;
    return static_cast<long>(info.st_size);
  }

  std::string ReadString(long n) override {
    if (!_file || _writable || n <= 0) return {};
    std::string text(static_cast<std::size_t>(n), '\0');
    text.resize(std::fread(text.data(), 1, text.size(), _file));
    return text;
  }

  bool WriteString(const std::string& s) override {
    if (!_file || !_writable) return false;
    if (s.empty()) return true;
    if (std::fwrite(s.data(), 1, s.size(), _file) != s.size()) _failed = true;
    return !_failed;
  }

  bool Flush() override {
    if (!_file) return false;
    if (!_writable) return true;
    if (std::fflush(_file) != 0 || fsync(fileno(_file)) != 0) _failed = true;
    return !_failed;
  }

  bool Close() override {
    if (!_file) return false;
    if (std::fclose(_file) != 0) _failed = true;
    _file = nullptr;
    return !_failed;
  }

 private:
  std::FILE* _file;
  bool _writable;
  bool _failed = false;  ///< a write went wrong: the file does not hold what was written
};

/// An embedded file, read from the executable's memory.
class MemoryStream : public TStream {
 public:
  explicit MemoryStream(const EmbeddedFile& file) : _file(file) {}

  long Size() override { return static_cast<long>(_file.size); }

  std::string ReadString(long n) override {
    if (_closed || n <= 0) return {};
    const std::size_t count = std::min(static_cast<std::size_t>(n), _file.size - _pos);
    std::string text(reinterpret_cast<const char*>(_file.data) + _pos, count);
    _pos += count;
    return text;
  }

  bool WriteString(const std::string&) override { return false; }
  bool Flush() override { return !_closed; }

  bool Close() override {
    if (_closed) return false;
    _closed = true;
    return true;
  }

 private:
  EmbeddedFile _file;
  std::size_t _pos = 0;
  bool _closed = false;
};

// Makes a rename itself survive a power cut: the folder's entry is on disk too.
void SyncFolderOf(const std::string& path) {
#ifdef __EMSCRIPTEN__
  // In the browser the files live in memory and are kept in the browser's storage, where the
  // page writes the saved file (and says in its console when it cannot).
  EM_ASM(
      {
        if (Module.starwrackKeepFile) Module.starwrackKeepFile(UTF8ToString($0));
      },
      path.c_str());
#else
  const std::size_t slash = path.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
#endif
}

// A file of its own beside `file` for a save to go into, open for writing; -1 when none can be
// made. The process's id and a count make the name; should a name be taken after all (a file
// left by a copy of the game that crashed, or one whose id was the same on another machine
// sharing the folder), the next count is tried.
int CreateTemporaryBeside(const std::string& file, std::string& name) {
  constexpr int MOST_TRIES = 100;
  static std::atomic<unsigned> count{0};
  for (int i = 0; i < MOST_TRIES; ++i) {
    name = file + "." + std::to_string(getpid()) + "-" + std::to_string(count++) + ".tmp";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// False, with errno, when not every byte could be written.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

TStreamPtr ReadFile(const std::string& path) {
  if (IsEmbeddedPath(path)) {
    const EmbeddedFile* file = FindEmbeddedPath(path);
    if (!file) return nullptr;
    return std::make_unique<MemoryStream>(*file);
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  struct stat info {};
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return std::make_unique<FileStream>(file, false);
}

TStreamPtr WriteFile(const std::string& path) {
  if (IsEmbeddedPath(path)) return nullptr;  // the embedded files are part of the program
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return nullptr;
  return std::make_unique<FileStream>(file, true);
}

bool CloseStream(TStreamPtr& stream) {
  if (!stream) return false;
  const bool closed = stream->Close();
  stream.reset();
  return closed;
}

FileKind KindOfFile(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return FileKind::Missing;
  if (ec) return FileKind::Other;
  return status.type() == std::filesystem::file_type::regular ? FileKind::Regular
                                                              : FileKind::Other;
}

bool MayWriteFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
         access(path.c_str(), W_OK) == 0;
}

bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error) {
  auto fail = [error](const std::string& what, int code) {
    if (error) *error = what + ": " + std::strerror(code);
    return false;
  };
  if (IsEmbeddedPath(path)) return fail(path, EROFS);
  const std::string target = FollowLinks(path);
  std::error_code ec;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) {
    return fail(path, ELOOP);  // a loop of links, or one that cannot be read: left as it is
  }
  std::string temporary;
  const int fd = CreateTemporaryBeside(target, temporary);
  if (fd < 0) return fail("cannot create a file beside " + target, errno);
  // The new file is made with the default permissions; the one it replaces may have had others
  // (kept private, or shared with a group).
  struct stat replaced {};
  int problem = 0;
  if (stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
      fchmod(fd, replaced.st_mode & 0777) != 0) {
    problem = errno;
  }
  if (problem == 0 && !WriteAll(fd, bytes)) problem = errno;
  if (problem == 0 && fsync(fd) != 0) problem = errno;
  if (close(fd) != 0 && problem == 0) problem = errno;
  if (problem == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) problem = errno;
  if (problem != 0) {
    unlink(temporary.c_str());
    return fail("cannot write " + target, problem);
  }
  SyncFolderOf(target);
  return true;
}

std::string FollowLinks(const std::string& path) {
  // As many links as the system itself follows before it calls it a loop.
  constexpr int MOST_LINKS = 40;
  std::filesystem::path file(path);
  for (int i = 0; i < MOST_LINKS; ++i) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) break;
    const std::filesystem::path leadsTo = std::filesystem::read_symlink(file, ec);
    if (ec) break;
    // Not normalised: "folder/../x" must go where the system would take it, and "folder" may
    // itself be a link.
    file = leadsTo.is_absolute() ? leadsTo : file.parent_path() / leadsTo;
  }
  return file.string();
}

bool RenameFile(const std::string& from, const std::string& to) {
  if (IsEmbeddedPath(from) || IsEmbeddedPath(to)) return false;
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  SyncFolderOf(to);
  return true;
}

bool DeleteFile(const std::string& path) {
  if (IsEmbeddedPath(path)) return false;
  return std::remove(path.c_str()) == 0;
}
