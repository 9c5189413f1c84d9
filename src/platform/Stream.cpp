/*
 * ReadFile and WriteFile hand out streams: paths starting with INCBIN_PREFIX are read-only views
 * of memory embedded in the program, and other paths are stdio files. Failures come back as null
 * or false, never as exceptions. ReplaceFile writes to path.tmp, flushes and fsyncs it, closes it,
 * and renames it over the target. The folder is then synced, so after a crash the target holds
 * either its old or its new bytes.
 */
#include "platform/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/EmbeddedFiles.h"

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
    // Buffered writes reach the file first, so st_size counts them.
    if (_writable) std::fflush(_file);
    struct stat info {};
    if (fstat(fileno(_file), &info) != 0) return 0;
    return static_cast<long>(info.st_size);
  }

  std::string ReadString(long n) override {
    if (!_file || _writable || n <= 0) return {};
    std::string text(static_cast<std::size_t>(n), '\0');
    // A read cut short by end of file shrinks the string, so the result may be shorter than n.
    text.resize(std::fread(text.data(), 1, text.size(), _file));
    return text;
  }

  bool WriteString(const std::string& s) override {
    if (!_file || !_writable) return false;
    if (s.empty()) return true;
    // _failed sticks: after one failed write, later Flush and Close report failure too.
    if (std::fwrite(s.data(), 1, s.size(), _file) != s.size()) _failed = true;
    return !_failed;
  }

  bool Flush() override {
    if (!_file) return false;
    if (!_writable) return true;
    // fflush moves stdio's buffer to the system, and fsync moves the system's copy to the disk.
    if (std::fflush(_file) != 0 || fsync(fileno(_file)) != 0) _failed = true;
    return !_failed;
  }

  bool Close() override {
    if (!_file) return false;
    if (std::fclose(_file) != 0) _failed = true;
    // Nulling _file keeps the destructor from closing it again, and a second Close returns false.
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
    // Clamped to what remains: with 10 bytes left and n = 50, 10 are read; at the end the result
    // is empty.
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
  const std::size_t slash = path.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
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
  // On POSIX, fopen can open a directory for reading, so one is turned down here.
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
  // The stream is destroyed even when Close failed; its file is already null, so it is not closed
  // twice.
  stream.reset();
  return closed;
}

bool ReplaceFile(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp";
  TStreamPtr out = WriteFile(temporary);
  if (!out) return false;
  bool written = out->WriteString(bytes);
  // Flush and Close still run after a failed write, so the temporary is closed before it is
  // deleted.
  written = out->Flush() && written;
  written = CloseStream(out) && written;
  // On POSIX, rename replaces the target in one step; on any failure only the temporary is removed
  // and the target is left as it was.
  if (!written || !RenameFile(temporary, path)) {
    DeleteFile(temporary);
    return false;
  }
  return true;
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
