/*
 * Checks the table of assets linked into the program. RegisterEmbeddedAssets fills it, and
 * FindEmbeddedFile looks a file up by its exact, case-sensitive backslash name. FindEmbeddedPath
 * takes that name behind INCBIN_PREFIX, AddEmbeddedFile puts in one entry, and ClearEmbeddedFiles
 * empties the table. Each test ends by clearing, so the next one starts without entries.
 */
#include "platform/files/EmbeddedFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Reads an asset from the source tree, rooted at STARWRACK_SOURCE_DIR or at the current directory
// when it is unset, with backslashes turned into slashes; a missing file gives an empty string.
std::string SourceFile(const std::string& name) {
  const char* root = std::getenv("STARWRACK_SOURCE_DIR");
  std::string path = std::string(root ? root : ".") + "/assets/" + name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EmbeddedFilesTest, TheBuildLinksEveryAssetUnderItsBackslashName) {
  RegisterEmbeddedAssets();
  const char* names[] = {"Graphics\\Spark.png", "Graphics\\ShipAnim.png", "Graphics\\tasten.png",
                         "Sounds\\Music2.mp3", "Sounds\\LaserShot1.mp3", "Sounds\\Warning.mp3",
                         "Icons\\starwrack-64.png"};
  for (const char* name : names) {
    const EmbeddedFile* file = FindEmbeddedFile(name);
    ASSERT_NE(file, nullptr) << name;
    const std::string onDisk = SourceFile(name);
    ASSERT_FALSE(onDisk.empty()) << name;
    // The bytes linked into the program must match the file on disk exactly, size included.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->data), file->size), onDisk) << name;
    EXPECT_EQ(FindEmbeddedPath(std::string(INCBIN_PREFIX) + name), file) << name;
  }
  ClearEmbeddedFiles();
}

TEST(EmbeddedFilesTest, UnknownNamesAndPlainPathsGiveNull) {
  RegisterEmbeddedAssets();
  EXPECT_EQ(FindEmbeddedFile("Graphics\\Nope.png"), nullptr);
  EXPECT_EQ(FindEmbeddedFile("Graphics/Spark.png"), nullptr);  // the name has a backslash
  EXPECT_EQ(FindEmbeddedFile("graphics\\spark.png"), nullptr);
  EXPECT_EQ(FindEmbeddedPath("Graphics\\Spark.png"), nullptr);  // no incbin:: prefix
  // A prefix that is only partly there, with one colon instead of two, is not enough for a match.
  EXPECT_EQ(FindEmbeddedPath("incbin:Graphics\\Spark.png"), nullptr);
  ClearEmbeddedFiles();
  EXPECT_EQ(FindEmbeddedFile("Graphics\\Spark.png"), nullptr);
}

TEST(EmbeddedFilesTest, ALaterRegistrationOfANameReplacesTheFirst) {
  static const unsigned char first[] = {1}, second[] = {2, 3};
  AddEmbeddedFile("Test\\Twice.bin", first, sizeof first);
  AddEmbeddedFile("Test\\Twice.bin", second, sizeof second);
  const EmbeddedFile* file = FindEmbeddedFile("Test\\Twice.bin");
  ASSERT_NE(file, nullptr);
  // The entry points at the caller's own array, so that array must outlive its registration.
  EXPECT_EQ(file->data, second);
  EXPECT_EQ(file->size, 2u);
  ClearEmbeddedFiles();
}

}  // namespace
