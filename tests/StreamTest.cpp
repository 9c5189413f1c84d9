/*
 * Tests the file layer from Stream.h against real files in a fresh temporary folder for each test.
 * WriteFile and ReadFile return a stream pointer that is null when the path cannot be opened. The
 * stream reads and writes strings byte for byte, and CloseStream closes it and clears the pointer.
 * Further cases check that Flush and Close report failed writes, that RenameFile and DeleteFile
 * report whether they acted, that incbin:: paths read registered embedded files and refuse every
 * change, and that ReplaceFile writes through symbolic links and keeps them.
 */
#include "platform/files/Stream.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files/EmbeddedFiles.h"
#include "support/ChildCheck.h"

namespace {

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing six X's in place, so the string's own buffer is passed and
    // then holds the new folder's path.
    std::string pattern = ::testing::TempDir() + "streamtestXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // The trailing slash lets path() simply append a file name.
    _dir = pattern + "/";
  }
  // Removes the folder and everything in it; the quotes keep a temporary path with spaces as one
  // argument.
  void TearDown() override { std::system(("rm -rf '" + _dir + "'").c_str()); }

  std::string path(const std::string& name) const { return _dir + name; }

  static std::string Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened yields an empty string, since the iterator reaches end at once.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Put(const std::string& file, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk for the
    // next line.
    std::ofstream(file, std::ios::binary) << text;
  }

  std::string _dir;
};

TEST_F(StreamTest, WritesAndReadsOneBytePerCharacterWithoutTerminator) {
  std::string all;
  // All 256 byte values, zero included, so a write or read that stopped at a terminator would fail
  // here.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  TStreamPtr out = WriteFile(path("bytes.bin"));
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->WriteString("ABC"));
  EXPECT_TRUE(out->WriteString(""));
  EXPECT_TRUE(out->WriteString(all));
  // 3 bytes of "ABC", 0 of the empty string and 256 of the table give 259.
  EXPECT_EQ(out->Size(), 259);
  EXPECT_TRUE(CloseStream(out));
  EXPECT_FALSE(out);
  EXPECT_EQ(Contents(path("bytes.bin")), "ABC" + all);

  TStreamPtr in = ReadFile(path("bytes.bin"));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->Size(), 259);
  EXPECT_EQ(in->ReadString(3), "ABC");
  EXPECT_EQ(in->ReadString(0), "");
  // Only 256 bytes remain after the first 3, so all of them come back and no more.
  EXPECT_EQ(in->ReadString(1000), all);  // fewer at the end
  EXPECT_EQ(in->ReadString(1), "");
  EXPECT_FALSE(in->WriteString("x"));  // opened for reading
  EXPECT_TRUE(CloseStream(in));
}

TEST_F(StreamTest, WriteFileCreatesOrTruncates) {
  Put(path("old.txt"), "a much longer old text");
  TStreamPtr out = WriteFile(path("old.txt"));
  ASSERT_TRUE(out);
  // The old file had 22 bytes; opening for writing leaves 0.
  EXPECT_EQ(out->Size(), 0);
  out->WriteString("new");
  EXPECT_TRUE(CloseStream(out));
  EXPECT_EQ(Contents(path("old.txt")), "new");
}

TEST_F(StreamTest, FlushMakesTheBytesVisibleBeforeClose) {
  TStreamPtr out = WriteFile(path("flushed.bin"));
  ASSERT_TRUE(out);
  out->WriteString("score");
  EXPECT_TRUE(out->Flush());
  EXPECT_EQ(Contents(path("flushed.bin")), "score");
  EXPECT_TRUE(out->Close());
  EXPECT_FALSE(out->Close());  // already closed
  EXPECT_FALSE(out->WriteString("late"));
}

TEST_F(StreamTest, WhatCannotBeOpenedGivesNull) {
  EXPECT_FALSE(ReadFile(path("missing.bin")));
  EXPECT_FALSE(ReadFile(_dir));                           // a folder is not a file
  EXPECT_FALSE(WriteFile(path("no/such/folder/x.bin")));  // nowhere to create it
  EXPECT_FALSE(WriteFile(_dir));
  TStreamPtr none;
  EXPECT_FALSE(CloseStream(none));
}

TEST_F(StreamTest, AFolderWithoutWritePermissionRefusesNewFiles) {
  // Removes write permission from the folder; it is given back below, before any check can end the
  // test, so TearDown can still delete the folder.
  ASSERT_EQ(chmod(_dir.c_str(), 0555), 0);
  // As a player: the superuser writes into any folder.
  const int result = RunUnprivileged([this] {
    // The child answers 1 if the open succeeded, 2 if a file appeared anyway and 0 if it was
    // refused cleanly.
    if (WriteFile(path("denied.bin"))) return 1;
    return access(path("denied.bin").c_str(), F_OK) == 0 ? 2 : 0;
  });
  chmod(_dir.c_str(), 0755);
  if (result == CHILD_NOT_SET_UP) GTEST_SKIP() << "cannot run without superuser rights here";
  EXPECT_EQ(result, 0);
}

TEST_F(StreamTest, AFullDiskIsReportedByFlushAndClose) {
  // Opening /dev/full succeeds, but every write to it fails because the device reports no space.
  TStreamPtr out = WriteFile("/dev/full");
  ASSERT_TRUE(out);
  out->WriteString(std::string(100, 'x'));
  EXPECT_FALSE(out->Flush());
  EXPECT_FALSE(out->WriteString("more"));  // once failed, the file cannot be trusted
  EXPECT_FALSE(CloseStream(out));

  // This stream is never flushed, so the failure can only surface when CloseStream writes what is
  // buffered.
  TStreamPtr unflushed = WriteFile("/dev/full");
  ASSERT_TRUE(unflushed);
  unflushed->WriteString("buffered");
  EXPECT_FALSE(CloseStream(unflushed));
}

TEST_F(StreamTest, RenameReplacesTheTargetInOneStep) {
  Put(path("table.bin"), "old table");
  Put(path("table.tmp"), "new table");
  EXPECT_TRUE(RenameFile(path("table.tmp"), path("table.bin")));
  EXPECT_EQ(Contents(path("table.bin")), "new table");
  EXPECT_FALSE(ReadFile(path("table.tmp")));
  // The source is gone after the first rename; the failed second rename must leave the target as
  // it was.
  EXPECT_FALSE(RenameFile(path("table.tmp"), path("table.bin")));  // nothing left to move
  EXPECT_EQ(Contents(path("table.bin")), "new table");
  EXPECT_FALSE(RenameFile(path("table.bin"), path("no/folder/table.bin")));
  EXPECT_EQ(Contents(path("table.bin")), "new table");
}

TEST_F(StreamTest, DeleteFileReportsWhetherAFileWentAway) {
  Put(path("gone.bin"), "x");
  EXPECT_TRUE(DeleteFile(path("gone.bin")));
  EXPECT_FALSE(ReadFile(path("gone.bin")));
  EXPECT_FALSE(DeleteFile(path("gone.bin")));
}

TEST_F(StreamTest, IncbinPathsReadEmbeddedFilesAndAreNeverWritten) {
  // A zero byte sits inside the data, so the read must go past it by count.
  static const unsigned char bytes[] = {'S', 'T', 'A', 'R', 0, 'W'};
  AddEmbeddedFile("Test\\Stream.bin", bytes, sizeof bytes);
  TStreamPtr in = ReadFile("incbin::Test\\Stream.bin");
  ASSERT_TRUE(in);
  EXPECT_EQ(in->Size(), 6);
  EXPECT_EQ(in->ReadString(4), "STAR");
  // Asks for 10 bytes with only 2 left.
  EXPECT_EQ(in->ReadString(10), std::string("\0W", 2));
  EXPECT_EQ(in->ReadString(1), "");
  EXPECT_FALSE(in->WriteString("x"));
  EXPECT_TRUE(CloseStream(in));

  EXPECT_FALSE(ReadFile("incbin::Test\\Missing.bin"));
  EXPECT_FALSE(ReadFile("incbin::"));
  // Neither an embedded file nor a file of that odd name in the working folder.
  EXPECT_FALSE(WriteFile("incbin::Test\\Stream.bin"));
  EXPECT_FALSE(RenameFile("incbin::Test\\Stream.bin", path("copy.bin")));
  EXPECT_FALSE(DeleteFile("incbin::Test\\Stream.bin"));
  EXPECT_NE(access("incbin::Test\\Stream.bin", F_OK), 0);
  // Unregisters the file so later tests do not find it.
  ClearEmbeddedFiles();
}

// A save through a link replaces the file the link leads to, beside it, and keeps the link:
// whether the link is absolute or relative, one of a chain, or leads to no file yet.
TEST_F(StreamTest, ReplaceFileWritesThroughLinksAndKeepsThem) {
  ASSERT_EQ(mkdir(path("dotfiles").c_str(), 0755), 0);
  struct Case {
    const char* link;
    const char* leadsTo;  ///< as the link holds it
    const char* file;     ///< the file that ends up written, in the test's folder
  };
  // Kept in a named string because the case table stores only its character pointer.
  const std::string absolute = path("dotfiles/abs.txt");
  // "chain" leads to the "relative" link and so to rel.txt. "dangling" leads to a file the save
  // must create. The link inside dotfiles holds "../plain.txt", which resolves from the link's own
  // folder to plain.txt in the test folder.
  const Case cases[] = {
      {"relative", "dotfiles/rel.txt", "dotfiles/rel.txt"},
      {"absolute", absolute.c_str(), "dotfiles/abs.txt"},
      {"chain", "relative", "dotfiles/rel.txt"},
      {"dangling", "dotfiles/new.txt", "dotfiles/new.txt"},
      {"dotfiles/up", "../plain.txt", "plain.txt"},
  };
  Put(path("dotfiles/rel.txt"), "old");
  Put(path("dotfiles/abs.txt"), "old");
  Put(path("plain.txt"), "old");
  for (const Case& c : cases) ASSERT_EQ(symlink(c.leadsTo, path(c.link).c_str()), 0) << c.link;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    std::string error;
    ASSERT_TRUE(ReplaceFile(path(c.link), std::string("saved through ") + c.link, &error))
        << error;
    EXPECT_EQ(Contents(path(c.file)), std::string("saved through ") + c.link);
    struct stat info {};
    // lstat does not follow the link, so this checks that the link itself is still a link after
    // the save.
    ASSERT_EQ(lstat(path(c.link).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
  }
  // No temporary file is left in either folder.
  for (const std::string& folder : {_dir, path("dotfiles")}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
  }
  // A loop of links is not followed for ever, nor replaced: the save fails.
  ASSERT_EQ(symlink("loop-b", path("loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", path("loop-b").c_str()), 0);
  std::string error;
  EXPECT_FALSE(ReplaceFile(path("loop-a"), "x", &error));
  EXPECT_NE(error.find("loop-"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(path("loop-a")));
}

}  // namespace
