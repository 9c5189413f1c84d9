// Storing new scores in the table's file when more than one copy of the game uses it: a new
// score goes into the table as the file holds it at that moment, a visit that added nothing
// writes nothing, two copies saving at once lose no score and tear no file, a table that cannot
// be saved is said once and kept in memory, and a table kept behind a link stays behind it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Globals.h"
#include "app/PlayerSettings.h"
#include "app/Startup.h"
#include "fsm/StateHighScore.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "screens/GInput.h"
#include "screens/HighScore.h"
#include "screens/HighScoreSettings.h"
#include "screens/RC4.h"
#include "support/ChildCheck.h"
#include "support/ScratchFolder.h"
#include "support/TestStartup.h"

namespace {

const std::string FILE_NAME(HIGHSCORE_FILE_NAME);

using Entry = std::pair<std::string, int>;
using Entries = std::vector<Entry>;

// The file of a table holding `entries` (first place first), the rest "AAA" with 0, written
// apart from the game's code.
std::string TableFileOf(Entries entries) {
  entries.resize(10, Entry{"AAA", 0});
  std::string plain;
  for (const auto& [name, value] : entries) plain += name + std::to_string(value) + '\0';
  return RC4(plain, HIGHSCORE_CIPHER_KEY);
}

// The table in a file's bytes, read apart from the game's code: nothing when they are not
// exactly ten whole records, as a torn or mixed file would not be.
std::optional<Entries> ReadTableFile(const std::string& bytes) {
  const std::string plain = RC4(bytes, HIGHSCORE_CIPHER_KEY);
  Entries entries;
  std::size_t p = 0;
  for (int i = 0; i < 10; ++i) {
    if (p + 3 > plain.size()) return std::nullopt;
    const std::string name = plain.substr(p, 3);
    p += 3;
    const std::size_t end = plain.find('\0', p);
    if (end == std::string::npos || end == p || end - p > 10) return std::nullopt;
    const std::string digits = plain.substr(p, end - p);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    entries.emplace_back(name, std::stoi(digits));
    p = end + 1;
  }
  if (p != plain.size()) return std::nullopt;
  return entries;
}

Entries TableInMemory() {
  Entries entries;
  for (int i = 0; i < 10; ++i) entries.emplace_back(scoreNames[i], scoreValues[i]);
  return entries;
}

// One visit of the high-score screen after a game that scored `value`, as the high-score
// state makes it: the file is read on entry, a score that earns a place is inserted and named
// `name`, and the table is stored on leaving.
bool Visit(THighScore& screen, int value, const std::string& name) {
  score = value;
  screen.LoadFile();
  screen.Init();
  if (screen._Text) screen._Text->text = name;
  const bool stored = screen.finishAndSave();
  score = 0;
  return stored;
}

ino_t FileIdentity(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class HighScoreStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _savedNames = scoreNames;
    _savedValues = scoreValues;
    _savedFile = scoreFile;
    scoreNames.fill("");
    scoreValues.fill(0);
    score = 0;
    scoreFile = FILE_NAME;
    scoreSaveReported = false;
    SetClock(&clock);
    Input().flushKeys();
    SetGraphicsBackend(GraphicsBackend::Null);
  }
  void TearDown() override {
    SetGraphicsBackend(GraphicsBackend::GL);
    SetClock(nullptr);
    scoreNames = _savedNames;
    scoreValues = _savedValues;
    scoreFile = _savedFile;
    score = 0;
    scoreSaveReported = false;
  }

  TScratchFolder folder;
  VirtualClock clock{10000};

 private:
  std::array<std::string, 10> _savedNames;
  std::array<int, 10> _savedValues;
  std::string _savedFile;
};

// What another copy of the game stores while this one shows its table stays when this one
// leaves: the other copy is seen here only through the file it writes.
TEST_F(HighScoreStoreTest, ANewScoreGoesIntoTheTableAsTheFileHoldsItThen) {
  THighScore screen;
  ASSERT_TRUE(screen.LoadFile());  // the default table

  // The game ends with 500: inserted, and the player types a name.
  score = 500;
  screen.LoadFile();
  screen.Init();
  ASSERT_NE(screen._Text, nullptr);
  screen._Text->text = "ONE";
  // Meanwhile the other copy stores 700.
  WriteWholeFile(FILE_NAME, TableFileOf({{"TWO", 700}}));
  ASSERT_TRUE(screen.finishAndSave());
  const Entries both = {{"TWO", 700}, {"ONE", 500}};
  EXPECT_EQ(ReadTableFile(ReadWholeFile(FILE_NAME)), ReadTableFile(TableFileOf(both)));
  EXPECT_EQ(TableInMemory(), ReadTableFile(TableFileOf(both)));  // and is shown from now on

  // A visit that adds no score writes nothing, even when the other copy stored one while the
  // table was shown.
  score = 0;
  screen.LoadFile();
  screen.Init();
  const Entries three = {{"NEW", 800}, {"TWO", 700}, {"ONE", 500}};
  WriteWholeFile(FILE_NAME, TableFileOf(three));
  const ino_t stored = FileIdentity(FILE_NAME);
  ASSERT_TRUE(screen.finishAndSave());
  EXPECT_EQ(FileIdentity(FILE_NAME), stored);
  EXPECT_EQ(ReadWholeFile(FILE_NAME), TableFileOf(three));

  // A score that earned a place when the table was read but no longer does in the file's
  // table is not stored, and the table shown is the file's.
  Entries full;
  for (int i = 0; i < 10; ++i) full.emplace_back("TOP", 9000 - i);
  score = 600;
  screen.LoadFile();
  screen.Init();
  ASSERT_GT(screen._lowerScoreFound, 0);
  WriteWholeFile(FILE_NAME, TableFileOf(full));
  ASSERT_TRUE(screen.finishAndSave());
  EXPECT_EQ(ReadWholeFile(FILE_NAME), TableFileOf(full));
  EXPECT_EQ(TableInMemory(), full);
}

// Two processes store scores and save settings in a loop into the same files, while this one
// reads both files all the time. Every score that belongs in the final table is there, every
// save succeeds, and every read finds a whole file.
TEST_F(HighScoreStoreTest, TwoCopiesSavingAtOnceLoseNoScoreAndTearNoFile) {
  constexpr int COPIES = 2;
  constexpr int ROUNDS = 60;
  const std::string settingsFile = folder.path() + "/config/settings";
  // Distinct scores in a shuffled order, so that scores worth keeping come at any time.
  std::vector<int> values(COPIES * ROUNDS);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = 100 + 7 * static_cast<int>(i);
  std::shuffle(values.begin(), values.end(), std::mt19937(20261217));
  auto nameOf = [](int copy, int round) {
    return std::string{static_cast<char>('A' + copy), static_cast<char>('A' + round / 26),
                       static_cast<char>('A' + round % 26)};
  };
  auto settingsOf = [](int copy, int round) {
    PlayerSettings settings;
    settings.musicVolume = round % 11;
    settings.effectsVolume = copy;
    settings.windowWidth = 400 + round;
    return settings;
  };

  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> copies;
  for (int copy = 0; copy < COPIES; ++copy) {
    const pid_t pid = fork();
    if (pid == 0) {
      THighScore screen;  // the copy's high-score state
      int failed = 0;
      for (int round = 0; round < ROUNDS; ++round) {
        if (!Visit(screen, values[static_cast<std::size_t>(round * COPIES + copy)],
                   nameOf(copy, round))) {
          ++failed;
        }
        std::string error;
        if (!SavePlayerSettings(settingsFile, settingsOf(copy, round), error)) ++failed;
      }
      _exit(failed == 0 ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    copies.push_back(pid);
  }

  int tableReads = 0, settingsReads = 0, torn = 0;
  std::vector<int> exits(copies.size(), -1);
  auto stillRunning = [&] {
    bool running = false;
    for (std::size_t i = 0; i < copies.size(); ++i) {
      int status = 0;
      if (exits[i] >= 0) continue;
      if (waitpid(copies[i], &status, WNOHANG) == copies[i]) {
        exits[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      } else {
        running = true;
      }
    }
    return running;
  };
  while (stillRunning()) {
    const std::string table = ReadWholeFile(FILE_NAME);
    if (!table.empty()) {
      ++tableReads;
      if (!ReadTableFile(table)) ++torn;
    }
    const std::string text = ReadWholeFile(settingsFile);
    if (!text.empty()) {
      ++settingsReads;
      std::vector<std::string> warnings;
      if (FormatPlayerSettings(ParsePlayerSettings(text, warnings)) != text) ++torn;
    }
    // Leaves the copies most of the processor.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  // Every store and every save of both copies succeeded.
  EXPECT_EQ(exits, std::vector<int>(copies.size(), 0));
  std::printf("two copies: %d stores and %d settings saves each in %lld ms; %d table and %d "
              "settings reads, %d torn\n",
              ROUNDS, ROUNDS, static_cast<long long>(ms), tableReads, settingsReads, torn);

  // The ten best of every score stored, with their names.
  Entries all;
  for (int copy = 0; copy < COPIES; ++copy) {
    for (int round = 0; round < ROUNDS; ++round) {
      all.emplace_back(nameOf(copy, round), values[static_cast<std::size_t>(round * COPIES + copy)]);
    }
  }
  std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.second > b.second; });
  all.resize(10);
  EXPECT_EQ(ReadTableFile(ReadWholeFile(FILE_NAME)), all);
  EXPECT_EQ(torn, 0);
  std::vector<std::string> warnings;
  const PlayerSettings last = ParsePlayerSettings(ReadWholeFile(settingsFile), warnings);
  EXPECT_TRUE(last == settingsOf(0, ROUNDS - 1) || last == settingsOf(1, ROUNDS - 1));
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

// Where the table cannot be saved, the player is told so in one line, once in the run however
// many scores are lost to the file, and the run's scores stay in the table shown.
TEST_F(HighScoreStoreTest, ATableThatCannotBeSavedIsSaidOnceAndKeptInMemory) {
  using std::filesystem::perms;
  const perms readOnly = perms::owner_read | perms::owner_exec | perms::group_read |
                         perms::group_exec | perms::others_read | perms::others_exec;
  struct Case {
    const char* what;
    bool installed;
    /// Makes the case in a fresh folder, as the superuser; gives the table's file.
    std::function<std::string(const std::string& here)> arrange;
  };
  const Case cases[] = {
      {"the game run from a read-only folder", false,
       [&](const std::string& here) {
         std::filesystem::permissions(here, readOnly);
         return FILE_NAME;
       }},
      {"a table that can be read but not replaced", false,
       [&](const std::string& here) {
         std::filesystem::create_directory(here + "/ro");
         WriteWholeFile(here + "/ro/scores.bin", TableFileOf({{"OLD", 400}}));
         std::filesystem::permissions(here + "/ro/scores.bin", perms::owner_read |
                                                                    perms::group_read |
                                                                    perms::others_read);
         std::filesystem::permissions(here + "/ro", readOnly);
         std::filesystem::permissions(here, readOnly);
         return here + "/ro/scores.bin";
       }},
      {"the installed game with no data folder to be had", true,
       [&](const std::string& here) {
         WriteWholeFile(here + "/data", "a file where the folder would go");
         std::filesystem::permissions(here, readOnly);
         return here + "/data/starwrack/highscore.bin";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TScratchFolder caseFolder;
    const std::string scoresFile = c.arrange(caseFolder.path());
    int said[2];
    ASSERT_EQ(pipe(said), 0);
    const int result = RunUnprivileged([&] {
      dup2(said[1], STDERR_FILENO);
      StartupOptions options = TestStartupOptions(1);
      options.openGraphics = false;
      options.scoresFile = scoresFile;
      options.scoresInDataFolder = c.installed;
      StartUp(std::move(options));
      TStateHighScore state;
      // Two games that earn a place, then a visit that only shows the table.
      for (const auto& [name, value] : Entries{{"ONE", 500}, {"TWO", 300}, {"", 0}}) {
        score = value;
        state.Enter();
        if (state._highScore._Text) state._highScore._Text->text = name;
        state.Quit();
      }
      score = 0;
      state.Enter();
      const Entries shown = TableInMemory();
      for (const Entry& kept : Entries{{"ONE", 500}, {"TWO", 300}}) {
        if (std::find(shown.begin(), shown.end(), kept) == shown.end()) return 1;
      }
      return 0;
    });
    close(said[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(said[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(said[0]);
    if (result == CHILD_NOT_SET_UP) GTEST_SKIP() << "cannot run without superuser rights here";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("high-score table"), std::string::npos) << text;
  }
}

// A table linked into another folder (a folder of dotfiles) is written there: the link stays,
// and the lock and the temporary files of a save sit beside the file it leads to.
TEST_F(HighScoreStoreTest, ATableBehindALinkIsWrittenThroughIt) {
  std::filesystem::create_directory("dotfiles");
  std::filesystem::create_symlink("dotfiles/highscore.bin", FILE_NAME);  // nothing there yet
  THighScore screen;
  ASSERT_TRUE(screen.LoadFile());
  ASSERT_TRUE(Visit(screen, 500, "ONE"));
  EXPECT_TRUE(std::filesystem::is_symlink(FILE_NAME));
  EXPECT_EQ(ReadTableFile(ReadWholeFile("dotfiles/highscore.bin")),
            ReadTableFile(TableFileOf({{"ONE", 500}})));
  EXPECT_TRUE(std::filesystem::exists("dotfiles/highscore.bin.lock"));
  EXPECT_FALSE(std::filesystem::exists(FILE_NAME + ".lock"));
}

}  // namespace
