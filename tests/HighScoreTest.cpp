#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "app/Globals.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "screens/GInput.h"
#include "screens/HighScore.h"
#include "screens/HighScoreSettings.h"
#include "screens/RC4.h"
#include "support/ChildCheck.h"
#include "support/FullDisk.h"
#include "support/ScratchFolder.h"

namespace {

const std::string TABLE_FILE(HIGHSCORE_FILE_NAME);
const std::string KEY(HIGHSCORE_CIPHER_KEY);

// "AAA", "0", 0x00 ten times, enciphered: the bytes of the default file, computed apart from the
// game's code. Any build of the game must write and read exactly these.
const unsigned char DEFAULT_FILE[50] = {
    0xaf, 0x0e, 0xe1, 0x70, 0xa2, 0xf1, 0xfd, 0x23, 0x23, 0xc1, 0x40, 0x6b, 0xef,
    0x94, 0xd7, 0x19, 0x22, 0x1f, 0x77, 0xfc, 0x32, 0x5d, 0x7e, 0x06, 0x26, 0x86,
    0x64, 0xfb, 0x55, 0x79, 0x11, 0xf8, 0xb3, 0xc9, 0x90, 0x6d, 0xf3, 0x37, 0x68,
    0xd8, 0x84, 0x24, 0x77, 0x24, 0x80, 0x97, 0xad, 0xa3, 0x36, 0xd2};

using Names = std::array<std::string, 10>;
using Values = std::array<int, 10>;

// Temporary files of saves left in the current folder.
int TemporaryFiles() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().extension() == ".tmp") ++count;
  }
  return count;
}

std::string DefaultPlainText() {
  std::string text;
  for (int i = 0; i < 10; ++i) text += std::string("AAA0") + '\0';
  return text;
}

class HighScoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _savedNames = scoreNames;
    _savedValues = scoreValues;
    _savedScore = score;
    scoreNames.fill("");  // as start-up leaves the table before the file is read
    scoreValues.fill(0);
    score = 0;
    SetClock(&clock);
    Input().flushKeys();
    SetGraphicsBackend(GraphicsBackend::Null);
  }
  void TearDown() override {
    SetGraphicsBackend(GraphicsBackend::GL);
    Input().flushKeys();
    SetClock(nullptr);
    scoreNames = _savedNames;
    scoreValues = _savedValues;
    score = _savedScore;
  }

  // A table of descending scores 1000, 900, ... 100 under the names N0 ... N9.
  static void FillTable() {
    for (int i = 0; i < 10; ++i) {
      scoreNames[i] = "N" + std::to_string(i) + "x";
      scoreValues[i] = 1000 - 100 * i;
    }
  }

  static void TypeText(const std::string& text) {
    for (unsigned char c : text) Input().typeChar(c);
  }

  TScratchFolder folder;
  VirtualClock clock{10000};

 private:
  Names _savedNames;
  Values _savedValues;
  int _savedScore = 0;
};

TEST_F(HighScoreTest, FirstStartWithoutFileWritesTheDefaultTable) {
  THighScore hs;
  EXPECT_TRUE(hs.LoadFile());

  EXPECT_EQ(ReadWholeFile(TABLE_FILE),
            std::string(reinterpret_cast<const char*>(DEFAULT_FILE), sizeof DEFAULT_FILE));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(scoreNames[i], "AAA");
    EXPECT_EQ(scoreValues[i], 0);
  }
  EXPECT_EQ(TemporaryFiles(), 0);
}

TEST_F(HighScoreTest, AFileOfAnotherBuildIsRead) {
  FillTable();  // must be replaced by the file's content
  WriteWholeFile(TABLE_FILE,
                 std::string(reinterpret_cast<const char*>(DEFAULT_FILE), sizeof DEFAULT_FILE));
  THighScore hs;
  EXPECT_TRUE(hs.LoadFile());
  Names defaults;
  defaults.fill("AAA");
  EXPECT_EQ(scoreNames, defaults);
  EXPECT_EQ(scoreValues, Values{});
}

TEST_F(HighScoreTest, ScoreIsStoredAsDecimalDigitsAndAZeroByte) {
  THighScore hs;
  hs.initScoreTable();
  scoreNames[0] = "ABC";
  scoreValues[0] = 47250;
  ASSERT_TRUE(hs.saveFile());

  const std::string plain = RC4(ReadWholeFile(TABLE_FILE), KEY);
  ASSERT_EQ(plain.size(), 54u);
  EXPECT_EQ(plain.substr(0, 9), std::string("ABC47250") + '\0');
  EXPECT_EQ(plain.substr(9), DefaultPlainText().substr(5));
}

TEST_F(HighScoreTest, TableSurvivesSaveAndLoadForNamesOfEveryByteValue) {
  const Values values = {INT_MAX, 2000000000, 47250, 1000, 999, 100, 10, 9, 1, 0};
  // Nine tables of 30 name characters cover the codes 1 to 255.
  for (int round = 0; round < 9; ++round) {
    SCOPED_TRACE(round);
    Names names;
    for (int i = 0; i < 10; ++i) {
      for (int k = 0; k < 3; ++k) names[i] += static_cast<char>(1 + (round * 30 + i * 3 + k) % 255);
    }
    scoreNames = names;
    scoreValues = values;
    ASSERT_TRUE(THighScore().saveFile());

    scoreNames.fill("");
    scoreValues.fill(0);
    ASSERT_TRUE(THighScore().LoadFile());
    EXPECT_EQ(scoreNames, names);
    EXPECT_EQ(scoreValues, values);
  }
}

TEST_F(HighScoreTest, ShortNamesAreFilledUpSoThatTheRecordsStayInStep) {
  THighScore hs;
  hs.initScoreTable();
  scoreNames[0] = "";
  scoreNames[1] = "Q";
  scoreValues[2] = 7;
  ASSERT_TRUE(hs.saveFile());
  ASSERT_TRUE(hs.LoadFile());
  EXPECT_EQ(scoreNames[0], "___");
  EXPECT_EQ(scoreNames[1], "Q__");
  EXPECT_EQ(scoreNames[2], "AAA");
  EXPECT_EQ(scoreValues[2], 7);
}

// Place-finding and insertion on the table 1000, 900, ..., 100.
TEST_F(HighScoreTest, ANewScoreFindsItsPlaceAndGoesBelowEqualScores) {
  struct Case {
    int score;
    int place;
  };
  const Case cases[] = {
      {1001, 1}, {1000, 2}, {950, 2}, {101, 10}, {100, 0}, {0, 0}, {-5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    FillTable();
    score = c.score;
    THighScore hs;
    const int place = hs.findLowerScore();
    EXPECT_EQ(place, c.place);
    if (place == 0) continue;

    const Names oldNames = scoreNames;
    const Values oldValues = scoreValues;
    hs.insertScore(place);
    for (int i = 0; i < place - 1; ++i) {
      EXPECT_EQ(scoreNames[i], oldNames[i]);
      EXPECT_EQ(scoreValues[i], oldValues[i]);
    }
    EXPECT_EQ(scoreValues[place - 1], c.score);
    EXPECT_EQ(scoreNames[place - 1], oldNames[place - 1]);  // until the entry is named
    for (int i = place; i < 10; ++i) {
      EXPECT_EQ(scoreNames[i], oldNames[i - 1]);
      EXPECT_EQ(scoreValues[i], oldValues[i - 1]);
    }
  }
}

TEST_F(HighScoreTest, AScoreOfZeroNeverEntersTheDefaultTable) {
  THighScore hs;
  hs.initScoreTable();
  score = 0;
  EXPECT_EQ(hs.findLowerScore(), 0);
  score = 1;
  EXPECT_EQ(hs.findLowerScore(), 1);
}

// Scores that wrapped below 0 in a damaged file are read as they are. A game that scored nothing
// still earns no place: a visit opens no name entry and leaves every entry as it was read.
TEST_F(HighScoreTest, AScoreOfZeroNeverEntersATableWithScoresBelowZero) {
  const std::string terminator(1, '\0');
  std::string plain = "TOP500" + terminator + "NEG4294967295" + terminator + "MIN2147483648" +
                      terminator;  // 500, then -1 and the lowest int after the wrap
  for (int i = 3; i < 10; ++i) plain += "LOW4294967196" + terminator;  // -100
  WriteWholeFile(TABLE_FILE, RC4(plain, KEY));
  const Values read = {500, -1, INT_MIN, -100, -100, -100, -100, -100, -100, -100};

  THighScore hs;
  ASSERT_TRUE(hs.LoadFile());
  ASSERT_EQ(scoreValues, read);
  const Names names = scoreNames;
  score = 0;
  EXPECT_EQ(hs.findLowerScore(), 0);
  clock.set(12345);
  hs.Init();
  EXPECT_EQ(hs._lowerScoreFound, 0);
  EXPECT_TRUE(hs._done);
  EXPECT_EQ(hs._Text, nullptr);
  EXPECT_EQ(hs._startTime, 12345);  // the table shows for its five seconds and is left
  EXPECT_EQ(scoreValues, read);
  EXPECT_EQ(scoreNames, names);

  // The least score that counts goes below the positive entry, above those below 0.
  score = 1;
  hs.Init();
  EXPECT_EQ(hs._lowerScoreFound, 2);
  EXPECT_EQ(scoreValues,
            (Values{500, 1, -1, INT_MIN, -100, -100, -100, -100, -100, -100}));
}

TEST_F(HighScoreTest, CheckHighScoreAnswersFalseOutsideTheTable) {
  scoreValues.fill(-100);
  EXPECT_TRUE(THighScore::CheckHighScore(0, 9));
  EXPECT_FALSE(THighScore::CheckHighScore(0, 10));
  EXPECT_FALSE(THighScore::CheckHighScore(0, -1));
}

// Damaged files are read as far as they go; the first entries are what the plain text says.
TEST_F(HighScoreTest, DamagedFilesLoadAsFarAsTheyGo) {
  struct Case {
    const char* what;
    std::string plain;
    std::vector<std::pair<std::string, int>> first;  // expected first entries; the rest empty, 0
  };
  const std::string terminator(1, '\0');
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"truncated in a name", DefaultPlainText().substr(0, 12), {{"AAA", 0}, {"AAA", 0}, {"AA", 0}}},
      {"truncated in a score", "ABC12", {{"ABC", 12}}},
      {"no terminator", "ABC123", {{"ABC", 123}}},
      {"text after the tenth record", DefaultPlainText() + "XYZ99" + terminator,
       std::vector<std::pair<std::string, int>>(10, {"AAA", 0})},
      {"2^32 wraps to 0", "ABC4294967296" + terminator, {{"ABC", 0}}},
      {"2^32 + 47 wraps to 47", "ABC4294967343" + terminator, {{"ABC", 47}}},
      {"2^31 wraps to the lowest int", "ABC2147483648" + terminator, {{"ABC", INT_MIN}}},
      {"a long run of nines", "ABC" + std::string(40, '9') + terminator,
       {{"ABC", -1}}},  // 10^40 - 1 is -1 modulo 2^32
      {"characters that are not digits count as code - 48", "ABC:;" + terminator + "DE",
       {{"ABC", 10 * 10 + 11}, {"DE", 0}}},
      {"a zero byte inside a name", std::string("A\0C5", 4) + terminator,
       {{std::string("A\0C", 3), 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillTable();
    WriteWholeFile(TABLE_FILE, RC4(c.plain, KEY));
    EXPECT_TRUE(THighScore().LoadFile());
    for (int i = 0; i < 10; ++i) {
      const bool given = i < static_cast<int>(c.first.size());
      EXPECT_EQ(scoreNames[i], given ? c.first[i].first : "") << "entry " << i;
      EXPECT_EQ(scoreValues[i], given ? c.first[i].second : 0) << "entry " << i;
    }
  }
}

// Files of other keys or of noise give arbitrary tables, and are read, drawn and saved again
// without a fault (the sanitizer build watches the reads).
TEST_F(HighScoreTest, ForeignAndNoisyFilesLoadDrawAndSave) {
  std::mt19937 rng(1234);
  std::string noise(1 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  std::string foreign;
  for (int i = 0; i < 10; ++i) foreign += "XYZ" + std::to_string(100 * i) + std::string(1, '\0');

  const std::string files[] = {RC4(foreign, "123456"), noise, noise.substr(0, 37)};
  for (const std::string& bytes : files) {
    WriteWholeFile(TABLE_FILE, bytes);
    THighScore hs;
    EXPECT_TRUE(hs.LoadFile());
    const Names names = scoreNames;
    const Values values = scoreValues;
    for (int frame = 0; frame < 3; ++frame) hs.renderStuff();
    EXPECT_TRUE(hs.saveFile());
    EXPECT_TRUE(hs.LoadFile());
    for (int i = 0; i < 10; ++i) {
      // A negative score (only a damaged file has one) is written with its sign, which the
      // format reads as a digit of its own: such a score does not come back the same.
      if (values[i] >= 0) {
        EXPECT_EQ(scoreValues[i], values[i]);
      }
      EXPECT_EQ(scoreNames[i].size(), 3u);
      EXPECT_EQ(scoreNames[i], (names[i] + "___").substr(0, 3));
    }
  }
}

TEST_F(HighScoreTest, NamesOfEveryByteValueAreDrawnWithoutReadingOutsideTheFont) {
  for (int i = 0; i < 10; ++i) {
    scoreNames[i].clear();
    for (int k = 0; k < 26; ++k) scoreNames[i] += static_cast<char>((i * 26 + k) % 256);
  }
  THighScore hs;
  score = 5;
  hs.Init();  // a name field in place 1
  TypeText(std::string("\x01\x7f\xff", 3));
  for (int frame = 0; frame < 3; ++frame) hs.renderStuff();
  EXPECT_EQ(hs._Text->text, std::string("\x01\x7f\xff", 3));
}

// A save that cannot be carried out leaves the old file as it was and reports the failure; the
// table in memory stays as it was.
TEST_F(HighScoreTest, FailedSavesLeaveTheOldFileAsItWas) {
  struct Case {
    const char* what;
    std::filesystem::perms folder;
    std::filesystem::perms file;
  };
  using std::filesystem::perms;
  const perms all = perms::owner_all | perms::group_all | perms::others_all;
  const perms readOnly = perms::owner_read | perms::owner_exec | perms::group_read |
                         perms::group_exec | perms::others_read | perms::others_exec;
  const perms readable = perms::owner_read | perms::group_read | perms::others_read;
  const Case cases[] = {
      {"read-only folder", readOnly, readable},
      {"a file that cannot be read", all, perms::none},
  };
  FillTable();
  ASSERT_TRUE(THighScore().saveFile());
  const std::string before = ReadWholeFile(TABLE_FILE);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::permissions(TABLE_FILE, c.file);
    std::filesystem::permissions(folder.path(), c.folder);
    const int result = RunUnprivileged([] {
      THighScore hs;
      const Names names = scoreNames;
      scoreValues[0] = 5000;
      if (hs.saveFile()) return 1;
      hs.LoadFile();  // reads the old table when it can; keeps the table in memory otherwise
      if (scoreNames != names) return 2;
      if (TemporaryFiles() != 0) return 3;
      return 0;
    });
    std::filesystem::permissions(folder.path(), all);
    std::filesystem::permissions(TABLE_FILE, all);
    if (result == CHILD_NOT_SET_UP) GTEST_SKIP() << "cannot run without superuser rights here";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadWholeFile(TABLE_FILE), before);
  }
}

// Runs check() in a child process whose folder is on a full disk holding only `files`, and gives
// WaitForCheck's answer.
int RunOnAFullDisk(const std::string& folder, const std::map<std::string, std::string>& files,
                   const std::function<int()>& check) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!MountFullDisk(folder, files)) {
      // Without the rights to mount, the writes of a save fail as they would on a full disk.
      std::filesystem::remove(TABLE_FILE);
      for (const auto& [name, bytes] : files) WriteWholeFile(name, bytes);
      if (!FailWritesAsOnAFullDisk()) _exit(CHILD_NOT_SET_UP_EXIT);
      std::fprintf(stderr, "no disk can be mounted here: files cannot grow instead\n");
    }
    _exit(check());
  }
  return WaitForCheck(pid);
}

// On a full disk a save fails without harm: the old file stays whole, nothing is left behind, and
// the failure is reported. A missing file cannot be created there, and start-up then shows the
// default table.
TEST_F(HighScoreTest, AFullDiskKeepsTheOldFileAndReportsTheFailedSave) {
  FillTable();
  ASSERT_TRUE(THighScore().saveFile());
  const std::string before = ReadWholeFile(TABLE_FILE);
  const Names names = scoreNames;
  const Values values = scoreValues;

  const int saved = RunOnAFullDisk(folder.path(), {{TABLE_FILE, before}}, [&] {
    THighScore hs;
    scoreNames[0] = "NEW";
    scoreValues[0] = 5000;
    if (hs.saveFile()) return 1;
    if (ReadWholeFile(TABLE_FILE) != before) return 3;
    if (TemporaryFiles() != 0) return 4;
    // The game plays on with the table from the file.
    if (!hs.LoadFile() || scoreNames != names || scoreValues != values) return 5;
    return 0;
  });
  if (saved == CHILD_NOT_SET_UP) GTEST_SKIP() << "no full disk can be had here";
  EXPECT_EQ(saved, 0);

  const int created = RunOnAFullDisk(folder.path(), {}, [] {
    scoreNames.fill("");
    scoreValues.fill(0);
    if (THighScore().LoadFile()) return 1;
    if (scoreNames[0] != "AAA" || scoreValues[0] != 0) return 2;
    if (std::filesystem::exists(TABLE_FILE)) return 3;  // no empty or partial file
    return 0;
  });
  EXPECT_EQ(created, 0);
}

TEST_F(HighScoreTest, AMissingFileThatCannotBeCreatedLeavesTheTableAsItWas) {
  using std::filesystem::perms;
  std::filesystem::permissions(folder.path(), perms::owner_read | perms::owner_exec |
                                                  perms::others_read | perms::others_exec);
  const int result = RunUnprivileged([] {
    // At start-up: the default table, and nothing written.
    if (THighScore().LoadFile()) return 1;
    if (scoreNames[9] != "AAA" || scoreValues[9] != 0) return 2;
    // Later in the run: the table of the run stays.
    scoreNames[0] = "NEW";
    scoreValues[0] = 300;
    if (THighScore().LoadFile()) return 3;
    if (scoreNames[0] != "NEW" || scoreValues[0] != 300) return 4;
    return std::filesystem::exists(TABLE_FILE) ? 5 : 0;
  });
  std::filesystem::permissions(folder.path(), perms::owner_all);
  if (result == CHILD_NOT_SET_UP) GTEST_SKIP() << "cannot run without superuser rights here";
  EXPECT_EQ(result, 0);
}

TEST_F(HighScoreTest, AFolderInPlaceOfTheFileIsLeftAlone) {
  std::filesystem::create_directory(TABLE_FILE);
  FillTable();
  const Names names = scoreNames;
  THighScore hs;
  EXPECT_FALSE(hs.LoadFile());
  EXPECT_EQ(scoreNames, names);
  EXPECT_FALSE(hs.saveFile());
  EXPECT_TRUE(std::filesystem::is_directory(TABLE_FILE));
  EXPECT_EQ(TemporaryFiles(), 0);

  // At start-up nothing has been read yet: the screen then shows the default table.
  scoreNames.fill("");
  scoreValues.fill(0);
  EXPECT_FALSE(hs.LoadFile());
  EXPECT_EQ(scoreNames[0], "AAA");
}

// --- A visit of the high-score screen ---

TEST_F(HighScoreTest, AVisitWithoutANewPlaceStartsTheDisplayAtOnce) {
  THighScore hs;
  hs.LoadFile();
  score = 0;
  clock.set(12345);
  hs.Init();
  EXPECT_EQ(hs._lowerScoreFound, 0);
  EXPECT_TRUE(hs._done);
  EXPECT_EQ(hs._startTime, 12345);
}

TEST_F(HighScoreTest, ANameTypedOnTheScreenGoesIntoTheNewPlace) {
  FillTable();
  THighScore hs;
  ASSERT_TRUE(hs.saveFile());
  ASSERT_TRUE(hs.LoadFile());
  score = 850;
  hs.Init();
  ASSERT_EQ(hs._lowerScoreFound, 3);
  EXPECT_FALSE(hs._done);
  EXPECT_EQ(scoreValues[2], 850);
  ASSERT_NE(hs._Text, nullptr);
  EXPECT_EQ(hs._Text->Y, 3 * 35 - 100);

  TypeText("ABC");
  hs.renderStuff();  // one character in each of the two passes
  EXPECT_EQ(hs._Text->text, "AB");
  EXPECT_FALSE(hs._done);
  TypeText("\r");
  clock.set(20000);
  hs.renderStuff();
  EXPECT_TRUE(hs._done);
  EXPECT_TRUE(hs._scoreDone);
  EXPECT_EQ(hs._lowerScoreFound, 0);
  EXPECT_EQ(scoreNames[2], "ABC");
  EXPECT_EQ(hs._startTime, 20000);  // the five seconds of display start now
}

TEST_F(HighScoreTest, LeavingDuringTheEntryStoresTheNameAsTypedAndSaves) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {{"AB", "AB_"}, {"", "___"}, {"XYZ", "XYZ"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FillTable();
    THighScore hs;
    ASSERT_TRUE(hs.saveFile());
    ASSERT_TRUE(hs.LoadFile());
    score = 5000;
    hs.Init();
    TypeText(c.typed);
    hs.renderStuff();
    hs.renderStuff();
    ASSERT_FALSE(hs._done);

    EXPECT_TRUE(hs.finishAndSave());
    EXPECT_EQ(scoreNames[0], c.stored);
    EXPECT_EQ(hs._lowerScoreFound, 0);
    EXPECT_TRUE(hs._done);
    EXPECT_TRUE(hs._scoreDone);
    EXPECT_EQ(hs._Text, nullptr);

    scoreNames.fill("");
    ASSERT_TRUE(THighScore().LoadFile());
    EXPECT_EQ(scoreNames[0], c.stored);
    EXPECT_EQ(scoreValues[0], 5000);
    EXPECT_EQ(scoreNames[1], "N0x");
  }
}

TEST_F(HighScoreTest, TheNextQualifyingScoreAfterAnAbandonedEntryGetsItsOwnPlace) {
  FillTable();
  THighScore state;  // the high-score state's own screen
  ASSERT_TRUE(state.saveFile());

  // First game: 950 earns place 2; the player leaves after typing "AB".
  score = 950;
  ASSERT_TRUE(state.LoadFile());
  state.Init();
  TypeText("AB");
  state.renderStuff();
  ASSERT_TRUE(state.finishAndSave());
  score = 0;

  // Next game: 1200 earns place 1 and is named normally.
  score = 1200;
  ASSERT_TRUE(state.LoadFile());
  state.Init();
  EXPECT_EQ(state._lowerScoreFound, 1);
  TypeText("CD\r");
  state.renderStuff();
  state.renderStuff();
  EXPECT_TRUE(state._done);
  ASSERT_TRUE(state.finishAndSave());

  ASSERT_TRUE(THighScore().LoadFile());
  EXPECT_EQ(scoreNames[0], "CD_");
  EXPECT_EQ(scoreValues[0], 1200);
  EXPECT_EQ(scoreNames[1], "N0x");
  EXPECT_EQ(scoreValues[1], 1000);
  EXPECT_EQ(scoreNames[2], "AB_");
  EXPECT_EQ(scoreValues[2], 950);
}

TEST_F(HighScoreTest, FinishingWithoutAPendingEntryChangesNoName) {
  FillTable();
  const Names names = scoreNames;
  THighScore hs;
  score = 0;
  hs.Init();
  hs.finishEntry();
  EXPECT_EQ(scoreNames, names);
}

}  // namespace
