/*
 * Gives a test a new, uniquely named folder under the system temporary folder and makes it the
 * current one; the destructor goes back to the old folder, restores owner permissions throughout
 * and removes the whole tree. Two helpers read and write whole files as raw bytes.
 */
#include "support/ScratchFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

TScratchFolder::TScratchFolder() {
  _previous = std::filesystem::current_path().string();
  // mkdtemp replaces the six X's in place and creates the folder; data() is writable in C++17.
  std::string pattern = (std::filesystem::temp_directory_path() / "starwrack-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
  _path = pattern;
  // The previous folder was saved first so the destructor can return to it.
  std::filesystem::current_path(_path);
}

TScratchFolder::~TScratchFolder() {
  std::error_code ec;
  // Every call here reports through ec, so the destructor never throws; the old folder is restored
  // before the removal.
  std::filesystem::current_path(_previous, ec);
  // Tests may have taken permissions away; give them back so that everything can go.
  std::filesystem::permissions(_path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  // The body runs before the iterator descends into an entry, so a folder gets read and search
  // rights back before its contents are listed.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(_path, ec)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(_path, ec);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  // trunc drops any earlier content, so the file ends with exactly these bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
