// A fresh empty folder that a test runs in: created and made the current folder on construction,
// removed with everything in it (and the old current folder restored) on destruction. The game
// reads and writes "highscore.bin" in the current folder.
#pragma once

#include <string>

class TScratchFolder {
 public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::string& path() const { return _path; }

 private:
  std::string _path;
  std::string _previous;
};

/// The whole content of a file, or an empty string when it cannot be read.
std::string ReadWholeFile(const std::string& path);
/// Creates or replaces a file with exactly these bytes.
void WriteWholeFile(const std::string& path, const std::string& bytes);
