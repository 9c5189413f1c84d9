// The game installed as a player gets it: `cmake --install` into a scratch prefix lays out the
// executable, desktop entry, icons, manual page and metadata (the last two checked by their
// validators), and the installed executable keeps its table in the player's data folder.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/EndToEnd.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

bool WaitForFile(const fs::path& file, std::uintmax_t size, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::error_code ec;
  while (std::chrono::steady_clock::now() < deadline) {
    if (fs::file_size(file, ec) == size && !ec) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class InstallEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* build = std::getenv("STARWRACK_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    prefix = new TempDir;
    ASSERT_EQ(Shell("cmake --install '" + std::string(build) + "' --prefix '" + prefix->path() +
                    "'"),
              0);
  }
  static void TearDownTestSuite() {
    delete prefix;
    prefix = nullptr;
  }
  static std::string Installed(const std::string& rel) { return prefix->path() + "/" + rel; }

  static TempDir* prefix;
};

TempDir* InstallEndToEnd::prefix = nullptr;

TEST_F(InstallEndToEnd, TheFilesOfADebianGameAreInPlaceAndPassTheirValidators) {
  const char* files[] = {
      "games/starwrack",
      "share/applications/org.starwrack.starwrack.desktop",
      "share/metainfo/org.starwrack.starwrack.metainfo.xml",
      "share/man/man6/starwrack.6",
      "share/icons/hicolor/16x16/apps/starwrack.png",
      "share/icons/hicolor/48x48/apps/starwrack.png",
      "share/icons/hicolor/256x256/apps/starwrack.png",
  };
  for (const char* file : files) EXPECT_TRUE(fs::is_regular_file(Installed(file))) << file;
  EXPECT_EQ(Shell("desktop-file-validate '" +
                Installed("share/applications/org.starwrack.starwrack.desktop") + "'"),
            0);
  EXPECT_EQ(Shell("appstreamcli validate --no-net '" +
                Installed("share/metainfo/org.starwrack.starwrack.metainfo.xml") + "'"),
            0);
  // The manual page formats without a single warning.
  EXPECT_EQ(Shell("test -z \"$(groff -man -ww -z '" + Installed("share/man/man6/starwrack.6") +
                  "' 2>&1)\""),
            0);
}

TEST_F(InstallEndToEnd, TheInstalledGameKeepsItsTableInTheDataFolderAndNothingWhereItStarted) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir work, home;
  const fs::path table = fs::path(home.path()) / ".local/share/starwrack/highscore.bin";
  {
    GameProcess game(x.display(), work.path(),
                     {"HOME=" + home.path(), "XDG_DATA_HOME=", "XDG_CONFIG_HOME="}, {}, {},
                     Installed("games/starwrack"));
    ASSERT_TRUE(game.waitForWindow(15000));
    // The default table: ten records of name, score and a zero byte, 50 bytes in all.
    EXPECT_TRUE(WaitForFile(table, 50, 5000)) << "no default table in " << table;
    game.signal(SIGTERM);
    EXPECT_EQ(game.waitExit(15000), 0);
  }
  EXPECT_TRUE(fs::is_empty(work.path()))
      << "the installed game wrote into the folder it was started from";
}

TEST_F(InstallEndToEnd, ADataFolderThatCannotBeMadeIsReportedAndTheGamePlaysOn) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir work, home;
  // A file where the data folder would go: the folder cannot be made, even by root.
  WriteWholeFile(home.path() + "/data", "not a folder");
  const std::string errors = home.file("stderr.txt");
  GameProcess game(x.display(), work.path(),
                   {"HOME=" + home.path(), "XDG_DATA_HOME=" + home.path() + "/data",
                    "XDG_CONFIG_HOME=" + home.path() + "/config"},
                   {}, {}, Installed("games/starwrack"), errors);
  ASSERT_TRUE(game.waitForWindow(15000));
  // It plays: the title comes up and the game is still there.
  EXPECT_TRUE(WaitForScreen(game, home.file("title.png"), ShowsTitle, TITLE_COMES_BACK_MS))
      << "the title never showed";
  EXPECT_TRUE(game.running());
  game.signal(SIGTERM);
  EXPECT_EQ(game.waitExit(15000), 0);
  const std::string text = ReadWholeFile(errors);
  EXPECT_NE(text.find("cannot keep the high-score table in " + home.path() + "/data/starwrack"),
            std::string::npos)
      << text;
  EXPECT_EQ(ReadWholeFile(home.path() + "/data"), "not a folder");
  EXPECT_TRUE(fs::is_empty(work.path()));
}

}  // namespace
