// The game installed as a player gets it: `cmake --install` into a scratch prefix lays out the
// executable, desktop entry, icons, manual page and metadata (the last two checked by their
// validators), and the installed executable keeps its table in the player's data folder. Where
// the executable goes depends on the prefix, and a user's install starts from the menu and the
// shell; the Debian package passes lintian.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "support/EndToEnd.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

struct CommandResult {
  int status;
  std::string output;  ///< standard output and error together
};

CommandResult RunCommand(const std::string& command) {
  CommandResult result{-1, {}};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  result.status = pclose(pipe);
  return result;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

/// The value of a key of a desktop entry, as written; empty when the key is missing.
std::string DesktopValue(const std::string& entryFile, const std::string& key) {
  std::istringstream lines(ReadWholeFile(entryFile));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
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
      "bin/starwrack",
      "share/applications/org.starwrack.starwrack.desktop",
      "share/metainfo/org.starwrack.starwrack.metainfo.xml",
      "share/man/man6/starwrack.6.gz",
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
  EXPECT_EQ(Shell("test -z \"$(zcat '" + Installed("share/man/man6/starwrack.6.gz") +
                  "' | groff -man -ww -z 2>&1)\""),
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
                     Installed("bin/starwrack"));
    ASSERT_TRUE(game.waitForWindow(15000));
    // The default table: ten records of name, score and a zero byte, 50 bytes in all.
    EXPECT_TRUE(WaitForFile(table, 50, 20000)) << "no default table in " << table;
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
                   {}, {}, Installed("bin/starwrack"), errors);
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

// Where `cmake --install` puts the executable and what the desktop entry runs, by prefix: the
// system's prefixes keep Debian's games folder, which is on every user's PATH and the menu's; a
// user's prefix gets bin/ (~/.local/bin is on a user's PATH) and an entry naming the full path,
// quoted as desktop entries quote when the path needs it.
TEST(InstallLayout, TheExecutableGoesWhereThePlayersOfThePrefixCanStartIt) {
  const char* build = std::getenv("STARWRACK_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  TempDir scratch;
  const std::string user = scratch.path() + "/home/.local";
  const std::string odd = scratch.path() + "/my $games \"100%\"";
  struct Case {
    std::string prefix;
    bool staged;  ///< installed under DESTDIR, as a package is made
    std::string executable, otherFolder, exec;
  };
  const Case cases[] = {
      {"/usr", true, "games/starwrack", "bin", "starwrack"},
      {"/usr/local/", true, "games/starwrack", "bin", "starwrack"},
      {user, false, "bin/starwrack", "games", user + "/bin/starwrack"},
      {odd, false, "bin/starwrack", "games",
       "\"" + scratch.path() + "/my \\\\$games \\\\\"100%%\\\\\"/bin/starwrack\""},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    const std::string root = c.staged ? scratch.path() + "/root" + std::to_string(i++) : "";
    const CommandResult install =
        RunCommand((c.staged ? "DESTDIR=" + Quoted(root) + " " : std::string()) +
                   "cmake --install " + Quoted(build) + " --prefix " + Quoted(c.prefix));
    ASSERT_EQ(install.status, 0) << install.output;
    const std::string installed = root + c.prefix + "/";
    EXPECT_EQ(access((installed + c.executable).c_str(), X_OK), 0) << installed + c.executable;
    EXPECT_FALSE(fs::exists(installed + c.otherFolder));
    const std::string entry = installed + "share/applications/org.starwrack.starwrack.desktop";
    EXPECT_EQ(DesktopValue(entry, "Exec"), c.exec);
    const CommandResult valid = RunCommand("desktop-file-validate " + Quoted(entry));
    EXPECT_TRUE(valid.status == 0 && valid.output.empty()) << valid.output;
  }
}

// A user's install starts the way a player starts it: from the shell, with the prefix's bin/ on
// the PATH, and from the menu, whose launcher runs the entry's Exec; the window it opens carries
// the class the entry names, which is the entry's own name, so that a desktop shell groups the
// window with its launcher.
TEST_F(InstallEndToEnd, AUserInstallStartsFromTheShellAndTheMenuAndItsWindowMatchesItsEntry) {
  const CommandResult shell =
      RunCommand("env PATH=" + Quoted(Installed("bin") + ":/usr/bin:/bin") + " starwrack --version");
  EXPECT_EQ(shell.status, 0) << shell.output;
  EXPECT_EQ(shell.output.rfind("starwrack ", 0), 0u) << shell.output;

  const std::string entry = Installed("share/applications/org.starwrack.starwrack.desktop");
  const std::string exec = DesktopValue(entry, "Exec");
  ASSERT_EQ(exec, Installed("bin/starwrack"));
  EXPECT_EQ(DesktopValue(entry, "StartupWMClass"), "org.starwrack.starwrack");

  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir work, home;
  GameProcess game(x.display(), work.path(),
                   {"HOME=" + home.path(), "XDG_DATA_HOME=", "XDG_CONFIG_HOME="}, {}, {}, exec);
  ASSERT_TRUE(game.waitForWindow(15000));
  const CommandResult wmClass =
      RunCommand("xprop -display " + x.display() + " -name STARWRACK WM_CLASS");
  EXPECT_EQ(wmClass.output,
            "WM_CLASS(STRING) = \"org.starwrack.starwrack\", \"org.starwrack.starwrack\"\n");
  game.signal(SIGTERM);
  EXPECT_EQ(game.waitExit(15000), 0);
}

// The package `cpack -G DEB` makes is one Debian's own checker has nothing to say against, not
// even a warning, and it keeps Debian's layout: the game under /usr/games, started by name.
TEST_F(InstallEndToEnd, TheDebianPackagePassesLintian) {
  const char* build = std::getenv("STARWRACK_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  TempDir out;
  const CommandResult pack = RunCommand("cpack -G DEB --config " +
                                        Quoted(std::string(build) + "/CPackConfig.cmake") +
                                        " -B " + Quoted(out.path()));
  ASSERT_EQ(pack.status, 0) << pack.output;
  std::string deb;
  for (const auto& file : fs::directory_iterator(out.path())) {
    if (file.path().extension() == ".deb") deb = file.path();
  }
  ASSERT_FALSE(deb.empty()) << pack.output;

  const CommandResult lintian =
      RunCommand("lintian --fail-on error,warning --tag-display-limit 0 " + Quoted(deb));
  EXPECT_EQ(lintian.status, 0) << lintian.output;
  for (const char* level : {"E: ", "W: "}) {
    EXPECT_EQ(lintian.output.find(level), std::string::npos) << lintian.output;
  }

  const std::string root = out.file("root");
  ASSERT_EQ(Shell("dpkg-deb -x " + Quoted(deb) + " " + Quoted(root)), 0);
  EXPECT_EQ(access((root + "/usr/games/starwrack").c_str(), X_OK), 0);
  EXPECT_EQ(DesktopValue(root + "/usr/share/applications/org.starwrack.starwrack.desktop", "Exec"),
            "starwrack");
  // The changelog's newest entry is the package's version.
  const CommandResult version = RunCommand("dpkg-deb -f " + Quoted(deb) + " Version");
  const CommandResult newest =
      RunCommand("zcat " + Quoted(root + "/usr/share/doc/starwrack/changelog.gz") +
                 " | dpkg-parsechangelog -l - -S Version");
  EXPECT_EQ(newest.output, version.output);
  EXPECT_FALSE(version.output.empty());
}

}  // namespace
