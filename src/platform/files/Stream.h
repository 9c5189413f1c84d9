// File streams, one byte per character. "incbin::" paths read the embedded files.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

class TStream {
 public:
  virtual ~TStream() = default;
  virtual long Size() = 0;
  /// Reads up to n bytes (fewer at the end of the stream), one character per byte.
  virtual std::string ReadString(long n) = 0;
  /// Writes the characters as bytes, no length or terminator. False when not all were written.
  virtual bool WriteString(const std::string& s) = 0;
  /// Writes buffered bytes through to the disk. False when that failed.
  virtual bool Flush() = 0;
  /// Closes the stream; false when buffered bytes could not be written.
  virtual bool Close() = 0;
};

using TStreamPtr = std::unique_ptr<TStream>;

/// Opens a file or an embedded file for reading; null when it cannot be read.
TStreamPtr ReadFile(const std::string& path);
/// Creates or truncates a file for writing; null when it cannot be created.
TStreamPtr WriteFile(const std::string& path);
/// Closes and releases a stream; false when its last bytes could not be written.
bool CloseStream(TStreamPtr& stream);

/// What stands at a file's name once the links it is made of are followed: nothing (a link to
/// nothing included), a regular file, or anything else: a folder, a device, a FIFO, a loop of
/// links, a name that cannot be looked at.
enum class FileKind { Missing, Regular, Other };
FileKind KindOfFile(const std::string& path);
/// Whether the regular file at path may be written over: this user may write it, and its mode
/// lets someone write it at all. The superuser may write any file, but one that nobody may
/// write was made read-only on purpose, and is left so.
bool MayWriteFile(const std::string& path);

/// Makes `bytes` the whole content of the file at path. They go into a temporary file of this
/// save's own beside the file first, which replaces the old file in one step only once it is
/// complete on the disk: a failure at any point (a full disk, a crash) leaves the old file as it
/// was, and two copies of the game saving the same file at once never write into one temporary
/// file. A symbolic link at path is written through: the file it leads to is replaced and the
/// link stays; a file replaced keeps its permissions. False on failure, with the reason in
/// `error` when given.
bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error = nullptr);
/// The file that path names once the symbolic links it is made of are followed: path itself
/// when it is no link. A link to a missing file gives that file's path; a link that cannot be
/// read, or a loop of links, is taken as it stands.
std::string FollowLinks(const std::string& path);
/// Replaces `to` by `from` in one step (both in the same folder). False on failure.
bool RenameFile(const std::string& from, const std::string& to);
bool DeleteFile(const std::string& path);
