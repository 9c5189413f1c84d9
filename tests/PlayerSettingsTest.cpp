// The settings file: where it lives, what a file's text comes to (damaged ones included), and
// writing it back through a temporary file.
#include "app/PlayerSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/ChildCheck.h"
#include "support/EndToEnd.h"
#include "support/ScratchFolder.h"
#include "support/FullDisk.h"

namespace {

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Both of the game's files under the player's folders: the settings under the configuration
// folder, the installed game's table under the data folder; an XDG folder counts only when
// absolute, and without a home the fallback is no file at all.
TEST(PlayerSettingsTest, EachFileLivesUnderItsXdgFolderOrItsFallbackInTheHome) {
  using PathOf = std::filesystem::path (*)(const char* xdg, const char* home);
  struct Case {
    const char* what;
    PathOf pathOf;
    const char* xdg;
    const char* home;
    std::filesystem::path expected;
  };
  const PathOf settings = SettingsFilePath;
  const PathOf table = DataScoresFilePath;
  const Case cases[] = {
      {"settings", settings, "/cfg", "/home/p", "/cfg/starwrack/settings"},
      {"settings", settings, nullptr, "/home/p", "/home/p/.config/starwrack/settings"},
      {"settings", settings, "", "/home/p", "/home/p/.config/starwrack/settings"},
      {"settings", settings, "relative/cfg", "/home/p", "/home/p/.config/starwrack/settings"},
      {"settings", settings, "/cfg", nullptr, "/cfg/starwrack/settings"},
      {"settings", settings, nullptr, nullptr, ""},
      {"settings", settings, nullptr, "", ""},
      {"table", table, "/data", "/home/p", "/data/starwrack/highscore.bin"},
      {"table", table, nullptr, "/home/p", "/home/p/.local/share/starwrack/highscore.bin"},
      {"table", table, "", "/home/p", "/home/p/.local/share/starwrack/highscore.bin"},
      {"table", table, "relative/data", "/home/p", "/home/p/.local/share/starwrack/highscore.bin"},
      {"table", table, "/data", nullptr, "/data/starwrack/highscore.bin"},
      {"table", table, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.pathOf(c.xdg, c.home), c.expected)
        << c.what << ": " << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

TEST(PlayerSettingsTest, WrittenSettingsReadBackTheSame) {
  PlayerSettings settings;
  settings.fullScreen = false;
  settings.musicVolume = 0;
  settings.effectsVolume = 10;
  settings.muted = true;
  settings.windowWidth = 1234;
  settings.windowHeight = 300;
  for (const PlayerSettings& s : {PlayerSettings{}, settings}) {
    std::vector<std::string> warnings;
    EXPECT_EQ(ParsePlayerSettings(FormatPlayerSettings(s), warnings), s);
    EXPECT_TRUE(warnings.empty());
  }
  EXPECT_EQ(FormatPlayerSettings(settings),
            "# STARWRACK's settings, rewritten by the game when one changes.\n"
            "fullscreen = no\nmusic_volume = 0\neffects_volume = 10\nmute = yes\n"
            "window_width = 1234\nwindow_height = 300\n"
            "key_turn_left = Left\nkey_turn_right = Right\nkey_thrust = Up\nkey_reverse = Down\n"
            "key_fire = Space\nkey_pause = P\n"
            "pad_fire = A\npad_thrust = RightTrigger\npad_reverse = LeftTrigger\n");
}

TEST(PlayerSettingsTest, AnUnusableLineLeavesItsSettingAtTheDefaultAndKeepsTheRest) {
  struct Case {
    std::string text;
    PlayerSettings expected;
    std::vector<std::string> warnings;
  };
  auto with = [](bool full, int music, int effects, bool muted) {
    PlayerSettings s;
    s.fullScreen = full;
    s.musicVolume = music;
    s.effectsVolume = effects;
    s.muted = muted;
    return s;
  };
  auto window = [](int w, int h) {
    PlayerSettings s;
    s.windowWidth = w;
    s.windowHeight = h;
    return s;
  };
  const Case cases[] = {
      {"", {}, {}},
      {"\n\n# only a comment\n   \n", {}, {}},
      // Spaces, tabs, Windows line ends, upper case and other words for yes and no.
      {"  FullScreen\t=  NO \r\nMUSIC_VOLUME=3\r\nmute = on", with(false, 3, 7, true), {}},
      {"fullscreen = off\nmute = 1\neffects_volume = 0", with(false, 7, 0, true), {}},
      {"music_volume = 4\nmusic_volume = 9", with(true, 9, 7, false), {}},  // the last holds
      {"music_volume = 11\neffects_volume = 2", with(true, 7, 2, false),
       {"line 1: music_volume must be a whole number from 0 to 10, not \"11\"; using 7"}},
      {"music_volume = 2\nmusic_volume = -1", with(true, 7, 7, false),
       {"line 2: music_volume must be a whole number from 0 to 10, not \"-1\"; using 7"}},
      {"effects_volume = 5.5\nfullscreen = no", with(false, 7, 7, false),
       {"line 1: effects_volume must be a whole number from 0 to 10, not \"5.5\"; using 7"}},
      {"fullscreen = maybe\nmusic_volume = 1", with(true, 1, 7, false),
       {"line 1: fullscreen must be yes or no, not \"maybe\"; using yes"}},
      {"mute =\neffects_volume = 1", with(true, 7, 1, false),
       {"line 1: mute must be yes or no, not \"\"; using no"}},
      {"window_width = 400\nWindow_Height = 16384", window(400, 16384), {}},
      {"window_width = 399\nwindow_height = 480", window(800, 480),
       {"line 1: window_width must be a whole number from 400 to 16384, not \"399\"; using 800"}},
      {"window_width = 1024\nwindow_height = 299", window(1024, 600),
       {"line 2: window_height must be a whole number from 300 to 16384, not \"299\"; using 600"}},
      {"window_width = 1024x768\nwindow_height = 99999999999", {},
       {"line 1: window_width must be a whole number from 400 to 16384, not \"1024x768\"; "
        "using 800",
        "line 2: window_height must be a whole number from 300 to 16384, not \"99999999999\"; "
        "using 600"}},
      {"volume = 3\nmute = yes", with(true, 7, 7, true),
       {"line 1: unknown setting \"volume\"; ignored"}},
      {"music_volume 3\nmute = yes", with(true, 7, 7, true),
       {"line 1: \"music_volume 3\" is not a key = value line; ignored"}},
      // Bytes of a damaged file are shown as '?', and a long line is cut.
      {std::string("\x01\xff\x00junk\nmusic_volume = 5", 24), with(true, 5, 7, false),
       {"line 1: \"??" "?junk\" is not a key = value line; ignored"}},
      {std::string(100, 'x') + " = 1", {},
       {"line 1: unknown setting \"" + std::string(40, 'x') + "...\"; ignored"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> warnings;
    EXPECT_EQ(ParsePlayerSettings(c.text, warnings), c.expected);
    EXPECT_EQ(warnings, c.warnings);
  }
}

class SettingsFileTest : public ::testing::Test {
 protected:
  std::string load(const std::filesystem::path& file, PlayerSettings& settings) {
    ::testing::internal::CaptureStderr();
    settings = LoadPlayerSettings(file);
    return ::testing::internal::GetCapturedStderr();
  }
  TempDir _dir;
};

TEST_F(SettingsFileTest, SavingMakesTheFolderAndReplacesTheFileWhole) {
  const std::filesystem::path file = _dir.file("config/starwrack/settings");
  PlayerSettings settings;
  settings.musicVolume = 2;
  std::string error;
  ASSERT_TRUE(SavePlayerSettings(file, settings, error)) << error;
  settings.muted = true;
  ASSERT_TRUE(SavePlayerSettings(file, settings, error)) << error;
  EXPECT_EQ(ReadWholeFile(file), FormatPlayerSettings(settings));
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    EXPECT_EQ(entry.path(), file);  // no temporary file is left
  }

  PlayerSettings loaded;
  EXPECT_EQ(load(file, loaded), "");
  EXPECT_EQ(loaded, settings);
}

TEST_F(SettingsFileTest, AMissingFileGivesTheDefaultsSilentlyAndAFolderOneLine) {
  PlayerSettings loaded;
  loaded.musicVolume = 1;
  EXPECT_EQ(load(_dir.file("none/settings"), loaded), "");
  EXPECT_EQ(loaded, PlayerSettings{});
  EXPECT_EQ(load({}, loaded), "");

  const std::string folder = _dir.file("folder");
  std::filesystem::create_directory(folder);
  const std::string said = load(folder, loaded);
  EXPECT_EQ(loaded, PlayerSettings{});
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("using the default settings"), std::string::npos) << said;
}

TEST_F(SettingsFileTest, ADamagedFileSaysWhatIsWrongInAFewLinesAndKeepsWhatIsGood) {
  const std::string file = _dir.file("settings");
  std::string text = "effects_volume = 3\n";
  for (int i = 0; i < 40; ++i) text += "garbage line\n";
  WriteAll(file, text);
  PlayerSettings loaded;
  const std::string said = load(file, loaded);
  EXPECT_EQ(loaded.effectsVolume, 3);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 6) << said;
  EXPECT_NE(said.find(file + ": line 2: \"garbage line\" is not a key = value line"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("35 more lines cannot be used"), std::string::npos) << said;

  WriteAll(file, std::string(100 * 1024, '#'));
  EXPECT_NE(load(file, loaded).find("too large"), std::string::npos);
  EXPECT_EQ(loaded, PlayerSettings{});
}

TEST_F(SettingsFileTest, ASaveThatFailsKeepsTheOldFileAndSaysWhy) {
  const std::filesystem::path file = _dir.file("settings");
  std::string error;
  ASSERT_TRUE(SavePlayerSettings(file, PlayerSettings{}, error));
  PlayerSettings changed;
  changed.musicVolume = 1;
  // A disk with no room: the new text cannot be written.
  const pid_t child = fork();
  if (child == 0) {
    if (!FailWritesAsOnAFullDisk()) _exit(CHILD_NOT_SET_UP_EXIT);
    std::string why;
    if (SavePlayerSettings(file, changed, why)) _exit(1);
    if (why.find(file.string()) == std::string::npos) _exit(2);
    _exit(0);
  }
  const int result = WaitForCheck(child);
  if (result == CHILD_NOT_SET_UP) GTEST_SKIP() << "files cannot be kept from growing here";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadWholeFile(file), FormatPlayerSettings(PlayerSettings{}));
  for (const auto& entry : std::filesystem::directory_iterator(_dir.path())) {
    EXPECT_EQ(entry.path(), file);  // no temporary file is left
  }

  // Nor can a folder be made under a file.
  const std::filesystem::path under = _dir.file("settings/starwrack/settings");
  EXPECT_FALSE(SavePlayerSettings(under, changed, error));
  EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
}

// Settings kept in a folder of dotfiles and linked into place are saved there: the link stays.
TEST_F(SettingsFileTest, ALinkedSettingsFileIsWrittenThroughTheLink) {
  std::filesystem::create_directories(_dir.file("dotfiles"));
  std::filesystem::create_directories(_dir.file("config/starwrack"));
  WriteAll(_dir.file("dotfiles/starwrack-settings"), FormatPlayerSettings({}));
  const std::filesystem::path file = _dir.file("config/starwrack/settings");
  std::filesystem::create_symlink("../../dotfiles/starwrack-settings", file);
  PlayerSettings changed;
  changed.muted = true;
  std::string error;
  ASSERT_TRUE(SavePlayerSettings(file, changed, error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(file));
  EXPECT_EQ(ReadWholeFile(_dir.file("dotfiles/starwrack-settings")), FormatPlayerSettings(changed));
  PlayerSettings loaded;
  EXPECT_EQ(load(file, loaded), "");
  EXPECT_EQ(loaded, changed);
}

// Only a settings file the player lets be written is replaced. A device or a FIFO in the
// settings' place, straight or behind a link, a loop of links and a file made read-only stay
// as they are (the same file, its mode, its text), and the save says why: the superuser
// running the game must not turn a device into a file, nor write over what has no write
// permission for anyone. A file that is replaced keeps its permissions; a link to no file yet
// makes the file.
TEST_F(SettingsFileTest, OnlyAWritableRegularFileIsReplacedAndItKeepsItsPermissions) {
  const std::string old = FormatPlayerSettings({});
  struct Case {
    const char* what;
    /// Makes what stands at `name` (and what it leads to) in the folder `here`; false when this
    /// system does not let it be made.
    std::function<bool(const std::string& here, const std::string& name)> arrange;
    bool replaced;
  };
  auto device = [](const std::string& path) {
    // The same device as /dev/null, under a name of the test's own.
    return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  };
  auto fifo = [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; };
  auto file = [&](mode_t mode) {
    return [&old, mode](const std::string& path) {
      WriteAll(path, old);
      return chmod(path.c_str(), mode) == 0;
    };
  };
  auto straight = [](std::function<bool(const std::string&)> make) {
    return [make](const std::string&, const std::string& name) { return make(name); };
  };
  auto linked = [](std::function<bool(const std::string&)> make) {
    return [make](const std::string& here, const std::string& name) {
      return make(here + "/elsewhere") && symlink("elsewhere", name.c_str()) == 0;
    };
  };
  const Case cases[] = {
      {"a device", straight(device), false},
      {"a link to a device", linked(device), false},
      {"a FIFO", straight(fifo), false},
      {"a link to a FIFO", linked(fifo), false},
      {"a read-only file", straight(file(0444)), false},
      {"a link to a read-only file", linked(file(0444)), false},
      {"a private file", straight(file(0600)), true},
      {"a file shared with its group", straight(file(0664)), true},
      {"a link to a private file", linked(file(0600)), true},
      {"a link to nothing yet", linked([](const std::string&) { return true; }), true},
      {"a loop of links",
       [](const std::string&, const std::string& name) {
         return symlink("settings", name.c_str()) == 0;
       },
       false},
  };
  PlayerSettings changed;
  changed.musicVolume = 9;
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string here = _dir.file("case" + std::to_string(index++));
    std::filesystem::create_directory(here);
    const std::string name = here + "/settings";
    if (!c.arrange(here, name)) {
      std::printf("not tried here (%s): %s\n", std::strerror(errno), c.what);
      continue;
    }
    struct stat before {}, after {}, link {}, linkAfter {};
    const bool existed = stat(name.c_str(), &before) == 0;  // through the links
    ASSERT_EQ(lstat(name.c_str(), &link), 0);
    const bool wasLink = S_ISLNK(link.st_mode);

    std::string error;
    EXPECT_EQ(SavePlayerSettings(name, changed, error), c.replaced) << error;
    const bool exists = stat(name.c_str(), &after) == 0;
    ASSERT_EQ(lstat(name.c_str(), &linkAfter), 0);
    EXPECT_EQ(S_ISLNK(linkAfter.st_mode), wasLink);
    if (c.replaced) {
      EXPECT_EQ(ReadWholeFile(name), FormatPlayerSettings(changed));
      if (existed) {
        EXPECT_EQ(after.st_mode, before.st_mode);  // the permissions kept
      }
    } else {
      // The very file (or link) that stood there, with its mode and its text.
      EXPECT_EQ(linkAfter.st_ino, link.st_ino);
      ASSERT_EQ(exists, existed);
      if (existed) {
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (S_ISREG(after.st_mode)) {
          EXPECT_EQ(ReadWholeFile(name), old);
        }
      }
      EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    for (const auto& entry : std::filesystem::directory_iterator(here)) {
      EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
  }
}

}  // namespace
