// Recording and replay in process: an autopilot's game recorded and played back from its file
// comes to the same state at every frame, without touching a table file; a recording cut off by
// a crash keeps every whole chunk; the kept recordings of tests/data/recordings replay to their
// closing lines as the program replays them; and the reader against a table of damaged, cut and
// foreign files and files of other rules, each refused with its reason, while a file of these
// rules plays whichever program made it.
#include "replay/Recording.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "app/GameStateHash.h"
#include "app/Globals.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "fsm/FSMMachine.h"
#include "fsm/StateIds.h"
#include "harness/Autopilot.h"
#include "harness/GameRun.h"
#include "harness/InputSource.h"
#include "platform/loop/Clock.h"
#include "platform/input/Events.h"
#include "platform/input/Input.h"
#include "replay/RecordedRun.h"
#include "replay/Recorder.h"
#include "replay/Replayer.h"
#include "screens/HighScoreSettings.h"
#include "screens/RC4.h"
#include "support/EndToEnd.h"
#include "support/ScratchFolder.h"
#include "support/StatesAlike.h"

namespace {

// The autopilot's keys, recorded at the moment they arrive, as the window's events are.
class RecordedPilot : public TInputSource {
 public:
  explicit RecordedPilot(TRecorder& recorder) : _recorder(recorder) {}
  void feed(int frame) override {
    _pilot.feed(frame);
    _recorder.capture(Clock().nowMs());
  }
  int gamesStarted() const { return _pilot.gamesStarted(); }
  int namesTyped() const { return _pilot.namesTyped(); }

 private:
  TAutopilot _pilot;
  TRecorder& _recorder;
};

Recording StartOf(int seed, TableBytes table, const std::string& version = GameVersion(),
                  int rules = RULES_VERSION) {
  Recording start;
  start.gameVersion = version;
  start.rulesVersion = static_cast<std::uint16_t>(rules);
  start.seed = seed;
  start.table = std::move(table);
  start.startClockMs = Clock().nowMs();
  return start;
}

// The high-score table as the game holds it.
struct Table {
  std::array<std::string, 10> names;
  std::array<int, 10> scores;
  bool operator==(const Table&) const = default;
};
Table TableNow() { return {scoreNames, scoreValues}; }

struct RecordedGame {
  std::vector<std::uint64_t> states;  ///< HashGameState after every frame
  GameRunTotals totals;
  int games = 0;
  int names = 0;
  Table table;            ///< at the end
  std::string tableFile;  ///< the table's file at the end
};

// Plays the autopilot without drawing and records it into `file`: `frames` frames, or fewer
// when `untilNamed` and the title is back after a name was typed into the table.
RecordedGame RecordAutopilot(const std::string& file, int seed, int frames,
                             bool untilNamed = false) {
  GameRunOptions options;
  options.seed = seed;
  options.openGraphics = false;
  TGameRun run(std::move(options));
  TRecorder recorder;
  std::string error;
  const TableBytes table = ReadTableBytes(std::string(HIGHSCORE_FILE_NAME));
  EXPECT_TRUE(recorder.open(file, StartOf(seed, table), error)) << error;
  recorder.started();
  RecordedPilot pilot(recorder);
  run.setInput(&pilot);
  RecordedGame game;
  while (run.frame() < frames && !run.ended()) {
    run.step();
    game.states.push_back(HashGameState());
    if (untilNamed && pilot.namesTyped() > 0 && run.state() == STATE_INTRO) break;
  }
  EXPECT_TRUE(recorder.finish());
  game.totals = run.totals();
  game.games = pilot.gamesStarted();
  game.names = pilot.namesTyped();
  game.table = TableNow();
  game.tableFile = ReadWholeFile(std::string(HIGHSCORE_FILE_NAME));
  return game;
}

TEST(RecordingTest, AnAutopilotGameReplaysToTheSameStateAtEveryFrame) {
  TempDir dir;
  const std::string file = dir.file("autopilot.rec");
  // A whole game: shots, kills, deaths, the game over, a name typed into the table, and the
  // title again.
  constexpr int MOST_FRAMES = 85 * 60 * 8;
  const RecordedGame recorded = RecordAutopilot(file, 10, MOST_FRAMES, true);
  ASSERT_EQ(recorded.names, 1) << "no name typed in " << recorded.states.size() << " frames";
  EXPECT_EQ(recorded.games, 1);
  EXPECT_GT(recorded.totals.kills, 0);
  EXPECT_GT(recorded.totals.deaths, 0);
  EXPECT_EQ(recorded.totals.entered[STATE_GAMEOVER], 1);
  EXPECT_NE(std::find(recorded.table.names.begin(), recorded.table.names.end(), "BOT"),
            recorded.table.names.end());
  EXPECT_FALSE(std::filesystem::exists(file + ".part"));

  Recording recording;
  std::string error;
  ASSERT_TRUE(ReadRecordingFile(file, recording, error)) << error;
  EXPECT_TRUE(recording.finished);
  EXPECT_EQ(recording.seed, 10);
  EXPECT_EQ(recording.frames.size(), recorded.states.size());
  EXPECT_EQ(recording.table.kind, TableBytes::Kind::Readable);
  // The recording keeps the table the game started from; the game saved the name over it.
  EXPECT_NE(recorded.tableFile, recording.table.bytes) << "the name was not saved";

  GameRunOptions options;
  options.seed = recording.seed;
  options.openGraphics = false;
  options.tableInMemory = recording.table;
  TGameRun run(std::move(options));
  TReplayer replayer(recording);
  replayer.begin();
  run.setInput(&replayer);
  ExpectStatesAlike(run, recorded.states);
  EXPECT_EQ(replayer.remaining(), 0u);
  EXPECT_EQ(run.totals().trace, recorded.totals.trace);
  // The typed name went into the replay's table as it went into the recorded one; the table
  // lived in memory: the run's folder has no table file.
  EXPECT_EQ(TableNow(), recorded.table);
  EXPECT_FALSE(std::filesystem::exists(HIGHSCORE_FILE_NAME));
  replayer.end();
}

TEST(RecordingTest, AMinuteOfPlayTakesAFewKilobytes) {
  TempDir dir;
  const std::string file = dir.file("minute.rec");
  RecordAutopilot(file, 4, 85 * 60);
  const auto size = std::filesystem::file_size(file);
  // Ten minutes must fit in a few hundred kilobytes.
  EXPECT_LT(size, 30u * 1024u) << size << " bytes";
}

// Another copy of the game stores a score into the table's file in the run's folder, as the
// game does: the table as the file holds it, the score put in at its place, the file written.
void StoreAsAnotherCopy(const std::string& name, int value) {
  const std::string file(HIGHSCORE_FILE_NAME);
  const std::string plain = RC4(ReadWholeFile(file), HIGHSCORE_CIPHER_KEY);
  std::vector<std::pair<std::string, int>> rows;
  for (std::size_t at = 0; at < plain.size() && rows.size() < 10;) {
    const std::size_t end = plain.find('\0', at);
    if (end == std::string::npos) break;
    rows.emplace_back(plain.substr(at, 3), std::stoi(plain.substr(at + 3, end - at - 3)));
    at = end + 1;
  }
  ASSERT_EQ(rows.size(), 10u);
  const auto place = std::find_if(rows.begin(), rows.end(),
                                  [value](const auto& row) { return value > row.second; });
  rows.insert(place, {name, value});
  rows.resize(10);
  std::string stored;
  for (const auto& [rowName, rowValue] : rows) stored += rowName + std::to_string(rowValue) + '\0';
  WriteWholeFile(file, RC4(stored, HIGHSCORE_CIPHER_KEY));
}

// A short game, played alike in its recorded run and in its replay: started from the title,
// ended at once in its wave with a score (the ship's lives taken and the score set as comets
// and shots would, at the same frame in both runs), the score named, then the attract loop
// until its visit of the table. The keys are pressed in the recorded run and come from the
// replayer in the replay.
class ShortGame : public TInputSource {
 public:
  static constexpr int SCORE = 500;

  // The recorded run: keys pressed and kept by `recorder`; `otherCopy` runs at each frame.
  ShortGame(TRecorder& recorder, std::function<void(int state, int onScreen)> otherCopy)
      : _recorder(&recorder), _otherCopy(std::move(otherCopy)) {}
  // The replay: keys from `replayer`, the game ended at the frame the recorded run ended it.
  ShortGame(TReplayer& replayer, int endedAt) : _replayer(&replayer), _endedAt(endedAt) {}

  void feed(int frame) override {
    const int state = stateMachine->m_currentState ? stateMachine->m_currentState->m_type : 0;
    if (state != _state) {
      _state = state;
      _enteredAt = frame;
    }
    const int onScreen = frame - _enteredAt;
    if (_replayer) {
      _replayer->feed(frame);
      if (frame == _endedAt) endTheGame();
      return;
    }
    Input().releaseAll();
    if ((state == STATE_INTRO && _endedAt < 0) || state == STATE_WAVE1_INTRO) {
      if (onScreen == 85) Input().pressKey(KEY_SPACE);
    }
    if (state == STATE_PLAY_WAVE1 && onScreen == 85) {
      _endedAt = frame;
      endTheGame();
    }
    if (state == STATE_HIGHSCORE && onScreen >= 85 && _typed < 4) {
      Input().typeChar(_typed < 3 ? "NEW"[_typed] : KEY_ENTER);
      ++_typed;
    }
    _otherCopy(state, onScreen);
    _recorder->capture(Clock().nowMs());
  }
  int endedAt() const { return _endedAt; }

 private:
  static void endTheGame() {
    score = SCORE;
    gameField->human()->_lives = 0;
  }

  TRecorder* _recorder = nullptr;
  TReplayer* _replayer = nullptr;
  std::function<void(int, int)> _otherCopy;
  int _endedAt = -1;
  int _state = 0;
  int _enteredAt = 0;
  int _typed = 0;
};

TEST(RecordingTest, ATableAnotherCopyChangesDuringTheRecordingReplaysAsItWasRead) {
  TempDir dir;
  const std::string file = dir.file("shared-table.rec");
  std::vector<std::uint64_t> states;
  Table recordedTable;
  int endedAt = 0;
  {
    GameRunOptions options;
    options.seed = 12;
    options.openGraphics = false;
    TGameRun run(std::move(options));
    TRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(
        file, StartOf(12, ReadTableBytes(std::string(HIGHSCORE_FILE_NAME))), error))
        << error;
    recorder.started();
    // Another copy stores a score while this one's player types a name (this store then reads
    // it), and another while the title is shown after the game (the attract loop's visit of
    // the table reads it).
    int tableVisits = 0;
    bool stored = false, storedLater = false;
    ShortGame game(recorder, [&](int state, int onScreen) {
      if (state == STATE_HIGHSCORE && onScreen == 86 && !stored) {
        StoreAsAnotherCopy("OTH", 900);
        stored = true;
      }
      if (state == STATE_INTRO && tableVisits == 1 && onScreen == 10 && !storedLater) {
        StoreAsAnotherCopy("SEC", 700);
        storedLater = true;
      }
    });
    run.setInput(&game);
    int last = 0;
    while (run.frame() < 85 * 300 && !run.ended() && !(tableVisits == 2 && run.state() != STATE_HIGHSCORE)) {
      run.step();
      states.push_back(HashGameState());
      if (run.state() == STATE_HIGHSCORE && last != STATE_HIGHSCORE) ++tableVisits;
      last = run.state();
    }
    ASSERT_TRUE(recorder.finish());
    ASSERT_TRUE(stored && storedLater) << "the run never came to the table twice";
    recordedTable = TableNow();
    endedAt = game.endedAt();
  }
  // The other copy's scores and the player's are all in the table the recorded run ended with.
  for (const auto& [name, value] : {std::pair<std::string, int>{"OTH", 900},
                                    {"SEC", 700},
                                    {"NEW", ShortGame::SCORE}}) {
    const auto row = std::find(recordedTable.names.begin(), recordedTable.names.end(), name);
    ASSERT_NE(row, recordedTable.names.end()) << name;
    EXPECT_EQ(recordedTable.scores[row - recordedTable.names.begin()], value) << name;
  }

  Recording recording;
  std::string error;
  ASSERT_TRUE(ReadRecordingFile(file, recording, error)) << error;
  GameRunOptions options;
  options.seed = recording.seed;
  options.openGraphics = false;
  options.tableInMemory = recording.table;
  TGameRun run(std::move(options));
  TReplayer replayer(recording);
  replayer.begin();
  ShortGame game(replayer, endedAt);
  run.setInput(&game);
  ExpectStatesAlike(run, states);
  EXPECT_EQ(TableNow(), recordedTable);
  replayer.end();
}

// The closing line of a replay played in process without drawing: until the recording's last
// frame is handed in, or the game ends.
std::string ReplayedLine(const Recording& recording) {
  GameRunOptions options;
  options.seed = recording.seed;
  options.openGraphics = false;
  options.tableInMemory = recording.table;
  TGameRun run(std::move(options));
  TReplayer replayer(recording);
  replayer.begin();
  run.setInput(&replayer);
  TLastGameScore last;
  int frames = 0;
  while (replayer.remaining() > 0 && !run.ended()) {
    run.step();
    last.frameDone();
    ++frames;
  }
  replayer.end();
  return RunSummary("replayed", frames, last.score(), HashGameState());
}

struct Replayed {
  std::string line;  ///< the closing line
  GameRunTotals totals;
};

// A recording played in process the way the program's --replay plays it (ReplayGame), without
// drawing and without its pace: the replayer begun before start-up, which reads the table
// through it; each recorded frame's clock and input handed in where the window's events are
// pumped, at the end of a frame, for the frame after it; until the game ends or the recording
// runs out (a finished one once the game asks for a frame past its last, one cut off with its
// last frame).
Replayed ReplayAsTheProgram(const Recording& recording) {
  TReplayer replayer(recording);
  GameRunOptions options;
  options.seed = recording.seed;
  options.openGraphics = false;
  options.tableInMemory = recording.table;
  options.beforeStartUp = [&replayer] { replayer.begin(); };
  TGameRun run(std::move(options));
  SetAfterPump([&replayer] { replayer.pumped(); });
  TLastGameScore last;
  while (!run.ended() && !replayer.exhausted() &&
         (recording.finished || replayer.remaining() > 0)) {
    run.step();
    last.frameDone();
  }
  SetAfterPump(nullptr);
  replayer.end();
  return {RunSummary("replayed", run.frame(), last.score(), HashGameState()), run.totals()};
}

// A recording kept from before recordings held the table's reads (format 2): a game played to
// its end, its score named into the table and stored, then the attract loop's visit of the
// table. It still replays to the line it replayed to when it was made, in the order it was made
// in (each frame's input handed in before the frame). The program, whose input arrives at the
// end of a frame, plays it to the line kept with it in tests/data/recordings/closing-lines.txt.
TEST(RecordingTest, AnOlderFormatsRecordingReplaysToTheLineItAlwaysHad) {
  const std::string file =
      std::string(std::getenv("STARWRACK_SOURCE_DIR")) + "/tests/data/format2-game.rec";
  Recording recording;
  std::string error;
  ASSERT_TRUE(ReadRecordingFile(file, recording, error)) << error;
  EXPECT_EQ(ReplayedLine(recording), "replayed 7140 frames, score 3090, state 9a675f40ab6d7bf2\n");
}

// The kept recordings of tests/data/recordings, each with the closing line its replay prints
// (closing-lines.txt): games of every wave, played by the autopilot and with keys, made by the
// program's releases in each format. Their lines are checked exactly: a change of the rules that
// moves a step's result moves a line, and must raise RULES_VERSION, which refuses them; a
// recording kept from older rules is listed with the start of the reason it is refused.
TEST(KeptRecordingsTest, EachReplaysToItsClosingLineOrIsRefusedForItsRules) {
  const std::string folder =
      std::string(std::getenv("STARWRACK_SOURCE_DIR")) + "/tests/data/recordings/";
  std::ifstream manifest(folder + "closing-lines.txt");
  ASSERT_TRUE(manifest) << folder << "closing-lines.txt";
  const std::string refused = "refused: ";
  std::array<int, 100> entered{};
  int played = 0;
  bool currentFormat = false;
  std::string row;
  while (std::getline(manifest, row)) {
    if (row.empty() || row[0] == '#') continue;
    const std::size_t colon = row.find(": ");
    ASSERT_NE(colon, std::string::npos) << "not FILE: LINE: " << row;
    const std::string file = row.substr(0, colon);
    const std::string expected = row.substr(colon + 2);
    SCOPED_TRACE(file);
    Recording recording;
    std::string error;
    const bool read = ReadRecordingFile(folder + file, recording, error);
    if (expected.rfind(refused, 0) == 0) {
      // The reason goes on with this game's rules and version, which change.
      EXPECT_FALSE(read);
      EXPECT_EQ(error.rfind(expected.substr(refused.size()), 0), 0u) << error;
      continue;
    }
    if (!read) {
      ADD_FAILURE() << "refused: " << error;
      continue;
    }
    const Replayed replayed = ReplayAsTheProgram(recording);
    EXPECT_EQ(replayed.line, expected + "\n");
    ++played;
    currentFormat = currentFormat || recording.format == Recording::FORMAT_VERSION;
    for (std::size_t state = 0; state < entered.size(); ++state) {
      entered[state] += replayed.totals.entered[state];
    }
  }
  // What the rules decide comes up in the recordings played: every wave (the second's gravity
  // among them), a game's end and the table, in a recording of the format written now.
  EXPECT_GE(played, 3);
  EXPECT_TRUE(currentFormat);
  for (const int state : {STATE_PLAY_WAVE1, STATE_PLAY_WAVE2, STATE_PLAY_WAVE3, STATE_GAMEOVER,
                          STATE_HIGHSCORE}) {
    EXPECT_GT(entered[state], 0) << "state " << state;
  }
}

TEST(RecordingTest, ACrashKeepsEveryWholeChunk) {
  TempDir dir;
  const std::string file = dir.file("crash.rec");
  std::string kept;
  {
    TScratchFolder folder;
    TRecorder recorder;
    std::string error;
    Recording start = StartOf(3, TableBytes{});
    start.startClockMs = 0;
    ASSERT_TRUE(recorder.open(file, std::move(start), error)) << error;
    recorder.started();
    for (int frame = 0; frame < TRecordingWriter::FRAMES_PER_CHUNK * 2 + 10; ++frame) {
      if (frame % 7 == 0) Input().pressKey(KEY_SPACE);
      recorder.capture(frame * 12);
    }
    // The program dies here: what is on the disk is all that is left.
    kept = ReadWholeFile(file + ".part");
    Input().setListener(nullptr);
  }
  Recording recording;
  std::string error;
  ASSERT_TRUE(ParseRecording(kept, recording, error)) << error;
  EXPECT_FALSE(recording.finished);
  EXPECT_EQ(recording.frames.size(), 2u * TRecordingWriter::FRAMES_PER_CHUNK);
  EXPECT_EQ(recording.frames.back().clockMs, (2 * TRecordingWriter::FRAMES_PER_CHUNK - 1) * 12);
  Input().releaseAll();
  FlushKeys();
}

// ---- the reader ------------------------------------------------------------------------------

void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A chunk holding exactly these record bytes, with right lengths and CRC.
std::string Chunk(const std::string& raw) {
  uLongf packed = compressBound(raw.size());
  std::string zipped(packed, '\0');
  compress(reinterpret_cast<Bytef*>(zipped.data()), &packed,
           reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  zipped.resize(packed);
  std::string chunk;
  PutU32(chunk, static_cast<std::uint32_t>(packed));
  PutU32(chunk, static_cast<std::uint32_t>(raw.size()));
  PutU32(chunk, static_cast<std::uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(raw.data()), raw.size())));
  return chunk + zipped;
}

// A header as the game writes it in `format`: magic, format, the rules (from format 4 on), the
// program's version, seed, an empty table and the CRC.
std::string Header(int format, const std::string& version, int rules = RULES_VERSION) {
  std::string header = "SWRKRPLY";
  header += static_cast<char>(format);
  header += '\0';
  if (format >= 4) {
    header += static_cast<char>(rules & 0xFF);
    header += static_cast<char>(rules >> 8);
  }
  header += static_cast<char>(version.size());
  header += version;
  PutU32(header, 42);
  header += static_cast<char>(TableBytes::Kind::Missing);
  PutU32(header, 0);
  PutU32(header, static_cast<std::uint32_t>(crc32(
                     0, reinterpret_cast<const Bytef*>(header.data()), header.size())));
  return header;
}

// A header of format 2 from the release whose rules are this game's.
std::string Format2Header() { return Header(2, "1.0.0"); }

struct Written {
  std::string header;  ///< the file as open left it
  std::string whole;   ///< the finished file
};

// A short recording with input of every kind, over three chunks.
Written WriteSample(const std::string& folder, const std::string& version = GameVersion(),
                    int rules = RULES_VERSION) {
  const std::string file = folder + "/sample-" + version + "-" + std::to_string(rules) + ".rec";
  TRecordingWriter writer;
  std::string error;
  TableBytes table{TableBytes::Kind::Readable, std::string("\x01\x02table", 7)};
  EXPECT_TRUE(writer.open(file, StartOf(42, table, version, rules), error)) << error;
  Written written;
  written.header = ReadWholeFile(file + ".part");
  writer.addStart(5, {{RecordedEvent::Kind::Joystick, 0, 1}});
  using K = RecordedEvent::Kind;
  const std::vector<RecordedEvent> all = {
      {K::KeyPress, KEY_UP},  {K::KeyRelease, KEY_UP}, {K::Char, 0x20AC}, {K::ReleaseAll},
      {K::FocusLost},         {K::JoyAxes, 0, 0, -1.0f, 0.5f},          {K::JoyPress, 0, 5},
      {K::JoyRelease, 0, 5},  {K::Joystick, 1, 0},     {K::Joystick, 2, 2},
      {K::PadPress, 2, static_cast<int>(PadButton::RightTrigger)},
      {K::PadRelease, 2, static_cast<int>(PadButton::RightTrigger)},
      {K::CloseRequest},      {K::FocusGained}};
  for (int frame = 0; frame < 200; ++frame) {
    writer.addFrame(5 + frame * 12, frame == 100 ? all : std::vector<RecordedEvent>{});
  }
  EXPECT_TRUE(writer.finish());
  written.whole = ReadWholeFile(file);
  return written;
}

TEST(RecordingReaderTest, ReadsBackWhatWasWritten) {
  TempDir dir;
  const Written sample = WriteSample(dir.path());
  Recording rec;
  std::string error;
  ASSERT_TRUE(ParseRecording(sample.whole, rec, error)) << error;
  EXPECT_TRUE(rec.finished);
  EXPECT_EQ(rec.format, 4);
  EXPECT_EQ(rec.rulesVersion, RULES_VERSION);
  EXPECT_EQ(rec.gameVersion, GameVersion());
  EXPECT_EQ(rec.seed, 42);
  EXPECT_EQ(rec.table.bytes, std::string("\x01\x02table", 7));
  EXPECT_EQ(rec.startClockMs, 5);
  ASSERT_EQ(rec.startEvents.size(), 1u);
  ASSERT_EQ(rec.frames.size(), 200u);
  EXPECT_EQ(rec.frames[199].clockMs, 5 + 199 * 12);
  ASSERT_EQ(rec.frames[100].eventCount, 14u);
  const RecordedEvent& axes = rec.events[rec.frames[100].firstEvent + 5];
  EXPECT_EQ(axes, (RecordedEvent{RecordedEvent::Kind::JoyAxes, 0, 0, -1.0f, 0.5f}));
  const RecordedEvent& trigger = rec.events[rec.frames[100].firstEvent + 10];
  EXPECT_EQ(trigger, (RecordedEvent{RecordedEvent::Kind::PadPress, 2, 22}));
}

TEST(RecordingReaderTest, RefusesEachDamagedFileWithItsReason) {
  TempDir dir;
  const Written sample = WriteSample(dir.path());
  const std::string& whole = sample.whole;
  const std::size_t headerSize = sample.header.size();
  auto flipped = [](std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
  };
  std::string otherFormat = whole;
  otherFormat[8] = 1;
  // The format's two bytes, low first.
  std::string otherFormatHigh = whole;
  otherFormatHigh[8] = 0;
  otherFormatHigh[9] = 1;
  std::string newerFormat = whole;
  newerFormat[8] = 5;
  // Records written by hand after a good header.
  const std::string frame = std::string("F\x0c\x00", 3);
  const std::string start = std::string("S\x00\x00", 3);
  const std::string end1 = std::string("E\x01", 2);
  auto withFrame = [&](const std::string& record) {
    return sample.header + Chunk(start + record);
  };

  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"empty", "", "the file is empty"},
      {"foreign", "\x89PNG\r\n\x1a\n0000000000000000", "not a STARWRACK recording"},
      {"a few bytes", "SWRK", "not a STARWRACK recording"},
      {"magic only", whole.substr(0, 8), "the recording is cut off in its header"},
      {"cut in the header", whole.substr(0, headerSize - 2),
       "the recording is cut off in its header"},
      {"header only", sample.header, "the recording holds no frames"},
      {"cut in the first chunk's lengths", whole.substr(0, headerSize + 5),
       "the recording is cut off"},
      {"cut in the first chunk", whole.substr(0, headerSize + 20), "the recording is cut off"},
      {"header damaged", flipped(whole, 20), "the recording's header is damaged"},
      {"table damaged", flipped(whole, headerSize - 6), "the recording's header is damaged"},
      {"data damaged", flipped(whole, headerSize + 20), "the recording's data is damaged"},
      {"chunk length damaged", flipped(whole, headerSize + 2), "the recording's data is damaged"},
      {"bytes after the end", whole + "x", "the recording goes on after its end"},
      {"a chunk after the end", whole + Chunk(frame), "the recording goes on after its end"},
      {"a damaged chunk before a cut end",
       flipped(whole, headerSize + 20).substr(0, whole.size() - 3),
       "the recording's data is damaged"},
      {"another format", otherFormat, "a recording of format 1, this game reads formats 2 to 4"},
      {"another format, its high byte", otherFormatHigh,
       "a recording of format 256, this game reads formats 2 to 4"},
      {"a newer format", newerFormat, "a recording of format 5, this game reads formats 2 to 4"},
      {"rules version 0, which no game has", Header(4, GameVersion(), 0) + Chunk(start + frame),
       "the recording's header is damaged"},
      {"no start", sample.header + Chunk(frame + end1), "the recording has no start"},
      {"two starts", sample.header + Chunk(start + frame + start), "the recording starts twice"},
      {"after the end", sample.header + Chunk(start + frame + end1 + frame),
       "the recording goes on after its end"},
      {"wrong frame count", sample.header + Chunk(start + frame + std::string("E\x02", 2)),
       "the recording's end does not match its frames"},
      {"unknown record", sample.header + Chunk(start + "Z"), "the recording's data is damaged"},
      {"key code out of range", withFrame(std::string("F\x0c\x01\x01\xac\x02", 6)),
       "a frame's input is damaged"},
      {"unknown event", withFrame(std::string("F\x0c\x01\x0e", 4)),
       "a frame's input is damaged"},
      {"pad button out of range", withFrame(std::string("F\x0c\x01\x0b\x00\x17", 6)),
       "a frame's input is damaged"},
      {"joystick neither gone, present nor a pad",
       withFrame(std::string("F\x0c\x01\x06\x00\x03", 6)), "a frame's input is damaged"},
      {"endless number", withFrame(std::string("F\xff\xff\xff\xff\xff\x01", 7)),
       "a frame's time is damaged"},
      {"axis out of range",  // x = 2.0
       withFrame(std::string("F\x0c\x01\x07\x00\x00\x00\x00\x40\x00\x00\x00\x00", 13)),
       "a frame's input is damaged"},
      {"too many events", withFrame(std::string("F\x0c\xff\xff\x01", 5)),
       "a frame's input is damaged"},
      {"a table's read of unknown kind", withFrame(std::string("T\x08", 2)),
       "a read of the table is damaged"},
      {"a table's read cut short", withFrame(std::string("T\x02\x10" "ab", 5)),
       "a read of the table is damaged"},
      {"a table's read longer than a table", withFrame(std::string("T\x02\x81\x80\x04", 5)),
       "a read of the table is damaged"},
      {"a table's read before the start", sample.header + Chunk(std::string("T\x00", 2) + start),
       "the recording has no start"},
      {"a table's read in a format-2 file",
       Format2Header() + Chunk(start + std::string("T\x00", 2) + frame),
       "the recording's data is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recording rec;
    std::string error;
    EXPECT_FALSE(ParseRecording(c.bytes, rec, error));
    EXPECT_EQ(error, c.error);
  }

  // Cut off right after a whole chunk: what a crash leaves, played as far as it goes.
  Recording rec;
  std::string error;
  EXPECT_TRUE(ParseRecording(sample.header + Chunk(start + frame + frame), rec, error)) << error;
  EXPECT_FALSE(rec.finished);
  EXPECT_EQ(rec.frames.size(), 2u);
  // A file of the format before is read, without reads of the table.
  EXPECT_TRUE(ParseRecording(Format2Header() + Chunk(start + frame + end1), rec, error))
      << error;
  EXPECT_EQ(rec.format, 2);
  EXPECT_TRUE(rec.finished);
  EXPECT_TRUE(rec.tableReads.empty());
}

// A recording plays in a game of the rules it was played under, whichever program made it: the
// program's version is only told. Files of formats 2 and 3 name no rules: theirs are those of
// the release that wrote them, where this game knows that release.
TEST(RecordingReaderTest, PlaysARecordingOfTheseRulesWhicheverProgramMadeIt) {
  TempDir dir;
  const std::string body = Chunk(std::string("S\x00\x00", 3) + std::string("F\x0c\x00", 3) +
                                 std::string("E\x01", 2));
  const std::string ours = "this is rules version " + std::to_string(RULES_VERSION) +
                           " (STARWRACK " + GameVersion() + "): its games play differently";
  // The release that wrote formats 2 and 3 played under rules 1.
  const std::string ofRelease =
      RULES_VERSION == 1 ? "" : "recorded under rules version 1 (STARWRACK 1.0.0), " + ours;
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;  ///< empty: it plays
  };
  const Case cases[] = {
      {"format 4 by this program", Header(4, GameVersion()) + body, ""},
      {"format 4 by another program of these rules", Header(4, "0.9.0") + body, ""},
      {"format 4 as the writer writes it, by another program of these rules",
       WriteSample(dir.path(), "7.1.2").whole, ""},
      {"format 4 of the next rules", Header(4, GameVersion(), RULES_VERSION + 1) + body,
       "recorded under rules version " + std::to_string(RULES_VERSION + 1) + " (STARWRACK " +
           GameVersion() + "), " + ours},
      {"format 4 of other rules, as the writer writes it",
       WriteSample(dir.path(), "2.3.0", 700).whole,
       "recorded under rules version 700 (STARWRACK 2.3.0), " + ours},
      {"format 3 by the release that wrote it", Header(3, "1.0.0") + body, ofRelease},
      {"format 2 by the release that wrote it", Header(2, "1.0.0") + body, ofRelease},
      {"format 3 by a program whose rules are not known", Header(3, "0.9.0") + body,
       "recorded by STARWRACK 0.9.0, whose rules version is not known; " + ours},
      {"format 2 by a program whose rules are not known", Header(2, "1.0.1") + body,
       "recorded by STARWRACK 1.0.1, whose rules version is not known; " + ours},
      // The version, read from the file, is shown on the line without what a terminal acts on.
      {"a version that is not one", Header(4, "1.0\n\x1b[2J\xff", RULES_VERSION + 1) + body,
       "recorded under rules version " + std::to_string(RULES_VERSION + 1) +
           " (STARWRACK 1.0?" + "?[2J?), " + ours},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recording rec;
    std::string error;
    const bool plays = ParseRecording(c.bytes, rec, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(plays, c.error.empty());
    if (plays) {
      EXPECT_EQ(rec.rulesVersion, RULES_VERSION);
    }
  }

  // A recording names rules that a game has.
  TRecordingWriter writer;
  std::string error;
  EXPECT_FALSE(writer.open(dir.file("no-rules.rec"), StartOf(1, TableBytes{}, GameVersion(), 0),
                           error));
  EXPECT_EQ(error, "no version that a recording can name");
  EXPECT_FALSE(std::filesystem::exists(dir.file("no-rules.rec.part")));
}

TEST(RecordingReaderTest, ReadsBackTheTablesReadsInTheirOrder) {
  TempDir dir;
  using Kind = TableBytes::Kind;
  const TableBytes first{Kind::Readable, std::string("\x05\x00first", 7)};
  const TableBytes other{Kind::Readable, "another copy's"};
  const TableBytes missing{Kind::Missing, {}};
  const TableBytes unreadable{Kind::Unreadable, {}};
  const TableBytes tooLarge{Kind::Readable, std::string(64 * 1024 + 1, 'x')};
  // What the game found, each read a few frames after the one before; a store that could not
  // write its table among them.
  const std::vector<TableRead> reads = {
      {first, false},   {other, false},   {other, true},  {missing, false}, {unreadable, true},
      {tooLarge, false}, {first, false}, {first, false},
  };
  const std::string file = dir.file("reads.rec");
  TRecordingWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(file, StartOf(9, first), error)) << error;
  writer.addStart(0, {});
  for (std::size_t i = 0; i < reads.size(); ++i) {
    writer.addFrame(static_cast<std::int64_t>(i) * 12, {});
    writer.addTableRead(reads[i]);
  }
  writer.addFrame(1000, {});
  ASSERT_TRUE(writer.finish());

  Recording rec;
  ASSERT_TRUE(ReadRecordingFile(file, rec, error)) << error;
  EXPECT_EQ(rec.format, Recording::FORMAT_VERSION);
  EXPECT_EQ(rec.frames.size(), reads.size() + 1);
  ASSERT_EQ(rec.tableReads.size(), reads.size());
  for (std::size_t i = 0; i < reads.size(); ++i) {
    SCOPED_TRACE(i);
    // A table too large to be one is kept as the unreadable file it is to the game.
    const TableRead expected = i == 5 ? TableRead{unreadable, false} : reads[i];
    EXPECT_EQ(rec.tableRead(i), expected);
  }
  // A read that found the table as the read before it (the first: as the header has it) keeps
  // no copy of it: five tables for eight reads.
  EXPECT_EQ(rec.tablesRead.size(), 5u);
}

TEST(RecordingWriterTest, ARecordingStopsBeforeMoreReadsOfTheTableThanItHolds) {
  TempDir dir;
  const std::string file = dir.file("reads.rec");
  TRecordingWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(file, StartOf(9, TableBytes{}), error)) << error;
  writer.addStart(0, {});
  writer.addFrame(0, {});
  for (std::size_t i = 0; i < Recording::MAX_TABLE_READS; ++i) {
    writer.addTableRead(TableRead{TableBytes{}, false});
  }
  writer.addFrame(12, {});
  writer.addTableRead(TableRead{TableBytes{}, false});
  writer.addFrame(24, {});
  EXPECT_FALSE(writer.finish());
  Recording rec;
  ASSERT_TRUE(ReadRecordingFile(file + ".part", rec, error)) << error;
  EXPECT_EQ(rec.frames.size(), 2u);
  EXPECT_EQ(rec.tableReads.size(), Recording::MAX_TABLE_READS);
}

// Where each chunk of a file ends, walked by the chunks' lengths from the end of the header.
std::vector<std::size_t> ChunkEnds(const std::string& bytes, std::size_t headerSize) {
  std::vector<std::size_t> ends;
  std::size_t at = headerSize;
  while (at + 12 <= bytes.size()) {
    std::uint32_t packed = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint32_t byte = static_cast<unsigned char>(bytes[at + i]);
      packed |= byte << (8 * i);
    }
    at += 12 + packed;
    if (at > bytes.size()) break;
    ends.push_back(at);
  }
  return ends;
}

TEST(RecordingReaderTest, AFileCutAtItsEndReadsEveryWholeChunk) {
  TempDir dir;
  const Written sample = WriteSample(dir.path());
  const std::string& whole = sample.whole;
  const std::vector<std::size_t> ends = ChunkEnds(whole, sample.header.size());
  // The start and 85 frames, 85 frames, and the last 30 with the end.
  ASSERT_EQ(ends.size(), 3u);
  ASSERT_EQ(ends.back(), whole.size());
  struct Case {
    const char* name;
    std::size_t length;
    std::size_t frames;
  };
  const Case cases[] = {
      {"between chunks", ends[1], 170},
      {"in the last chunk's lengths", ends[1] + 7, 170},
      {"in the last chunk", whole.size() - 3, 170},
      {"one byte into the second chunk", ends[0] + 1, 85},
      {"in the second chunk", ends[1] - 1, 85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recording rec;
    std::string error;
    ASSERT_TRUE(ParseRecording(whole.substr(0, c.length), rec, error)) << error;
    EXPECT_FALSE(rec.finished);
    EXPECT_EQ(rec.frames.size(), c.frames);
    EXPECT_EQ(rec.frames.back().clockMs, 5 + static_cast<std::int64_t>(c.frames - 1) * 12);
  }
}

// Writes to files past `bytes` fail as on a full disk (the process's file size limit, with its
// signal ignored), until destroyed.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uintmax_t bytes) {
    _handler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &_limit);
    rlimit limit = _limit;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    _set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &_limit);
    std::signal(SIGXFSZ, _handler);
  }
  bool set() const { return _set; }

 private:
  rlimit _limit{};
  void (*_handler)(int) = nullptr;
  bool _set = false;
};

TEST(RecordingWriterTest, AFailedWriteCutsTheFileBackToItsLastWholeChunk) {
  TempDir dir;
  const std::string file = dir.file("full.rec");
  const std::string part = file + ".part";
  TRecordingWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(file, StartOf(8, TableBytes{}), error)) << error;
  writer.addStart(0, {});
  using K = RecordedEvent::Kind;
  auto frame = [&writer](int n) {
    writer.addFrame(n * 12, n % 7 == 0 ? std::vector<RecordedEvent>{{K::KeyPress, KEY_UP}}
                                       : std::vector<RecordedEvent>{});
  };
  constexpr int CHUNK = TRecordingWriter::FRAMES_PER_CHUNK;
  for (int n = 0; n < 2 * CHUNK; ++n) frame(n);
  const std::uintmax_t whole = std::filesystem::file_size(part);
  EXPECT_EQ(writer.framesInFile(), 2 * CHUNK);
  {
    // The disk fills five bytes into the third chunk.
    FileSizeLimit full(whole + 5);
    ASSERT_TRUE(full.set());
    for (int n = 2 * CHUNK; n < 4 * CHUNK; ++n) frame(n);
    EXPECT_FALSE(writer.finish());
  }
  EXPECT_EQ(writer.framesInFile(), 2 * CHUNK);
  EXPECT_EQ(std::filesystem::file_size(part), whole);
  EXPECT_FALSE(std::filesystem::exists(file));
  Recording rec;
  ASSERT_TRUE(ReadRecordingFile(part, rec, error)) << error;
  EXPECT_FALSE(rec.finished);
  EXPECT_EQ(rec.frames.size(), static_cast<std::size_t>(2 * CHUNK));
}

TEST(RecordingWriterTest, WhatArrivesInAFrameReadsBackOrEndsTheRecordingBeforeIt) {
  TempDir dir;
  using K = RecordedEvent::Kind;
  std::string error;

  // A noisy stick through a long stall: thousands of motions in one frame, kept as the last.
  {
    const std::string file = dir.file("stick.rec");
    TRecorder recorder;
    ASSERT_TRUE(recorder.open(file, StartOf(1, TableBytes{}), error)) << error;
    recorder.started();
    recorder.capture(0);
    auto x = [](int i) { return static_cast<float>(i % 200) / 100.0f - 1.0f; };
    const int motions = 3 * static_cast<int>(Recording::MAX_EVENTS_PER_FRAME);
    for (int i = 0; i < motions; ++i) {
      Input().setJoyAxes(i % 2, x(i), 0.5f);
      if (i == 10) Input().pressJoyButton(0, 5);
    }
    recorder.capture(20);
    ASSERT_TRUE(recorder.finish());
    Recording rec;
    ASSERT_TRUE(ReadRecordingFile(file, rec, error)) << error;
    ASSERT_EQ(rec.frames.size(), 2u);
    const RecordedFrame& stall = rec.frames[1];
    ASSERT_EQ(stall.eventCount, 3u);
    EXPECT_EQ(rec.events[stall.firstEvent], (RecordedEvent{K::JoyPress, 0, 5}));
    EXPECT_EQ(rec.events[stall.firstEvent + 1],
              (RecordedEvent{K::JoyAxes, 0, 0, x(motions - 2), 0.5f}));
    EXPECT_EQ(rec.events[stall.firstEvent + 2],
              (RecordedEvent{K::JoyAxes, 1, 0, x(motions - 1), 0.5f}));
    Input().setJoystick(0, false);
    Input().setJoystick(1, false);
  }

  // A second of frames full of typed characters: far more than a chunk holds.
  const std::vector<RecordedEvent> full(Recording::MAX_EVENTS_PER_FRAME,
                                        RecordedEvent{K::Char, 0x10FFFF});
  {
    const std::string file = dir.file("typed.rec");
    TRecordingWriter writer;
    ASSERT_TRUE(writer.open(file, StartOf(2, TableBytes{}), error)) << error;
    writer.addStart(0, {});
    for (int n = 0; n < TRecordingWriter::FRAMES_PER_CHUNK; ++n) writer.addFrame(n * 12, full);
    ASSERT_TRUE(writer.finish());
    Recording rec;
    ASSERT_TRUE(ReadRecordingFile(file, rec, error)) << error;
    EXPECT_TRUE(rec.finished);
    EXPECT_EQ(rec.frames.size(), static_cast<std::size_t>(TRecordingWriter::FRAMES_PER_CHUNK));
    EXPECT_EQ(rec.events.size(), TRecordingWriter::FRAMES_PER_CHUNK * full.size());
  }

  // One more event than a frame holds: the recording stops, and its file ends with the frames
  // before that one.
  {
    const std::string file = dir.file("overfull.rec");
    TRecordingWriter writer;
    ASSERT_TRUE(writer.open(file, StartOf(3, TableBytes{}), error)) << error;
    writer.addStart(0, {});
    for (int n = 0; n < 100; ++n) writer.addFrame(n * 12, {});
    std::vector<RecordedEvent> overfull = full;
    overfull.push_back({K::KeyPress, KEY_SPACE});
    writer.addFrame(1200, overfull);
    EXPECT_EQ(writer.framesInFile(), 100);
    writer.addFrame(1212, {});
    EXPECT_FALSE(writer.finish());
    EXPECT_FALSE(writer.endWritten());
    Recording rec;
    ASSERT_TRUE(ReadRecordingFile(file + ".part", rec, error)) << error;
    EXPECT_FALSE(rec.finished);
    EXPECT_EQ(rec.frames.size(), 100u);
  }
}

// A few frames into a writer, finished; whether the recording took its name.
bool WriteFrames(TRecordingWriter& writer) {
  writer.addStart(0, {});
  for (int n = 1; n <= 3; ++n) writer.addFrame(n * 12, {});
  return writer.finish();
}

TEST(RecordingWriterTest, ASecondWriterOfTheSameFileIsRefusedWhileTheFirstWrites) {
  TempDir dir;
  const std::string file = dir.file("same.rec");
  // What a crash left: no lock holds it, and it is written over.
  WriteWholeFile(file + ".part", "the first chunks of a game that crashed");
  std::string error;
  TRecordingWriter first;
  ASSERT_TRUE(first.open(file, StartOf(1, TableBytes{}), error)) << error;
  {
    TRecordingWriter second;
    EXPECT_FALSE(second.open(file, StartOf(2, TableBytes{}), error));
    EXPECT_EQ(error, "'" + file + ".part' is in use: another copy of the game is recording into it");
  }
  ASSERT_TRUE(WriteFrames(first));
  Recording rec;
  ASSERT_TRUE(ReadRecordingFile(file, rec, error)) << error;
  EXPECT_TRUE(rec.finished);
  EXPECT_EQ(rec.seed, 1);
  // Once the first has finished, the name is free for the next recording; and again once one
  // was abandoned (its start-up failed).
  {
    TRecordingWriter abandoned;
    ASSERT_TRUE(abandoned.open(file, StartOf(3, TableBytes{}), error)) << error;
    abandoned.abandon();
  }
  TRecordingWriter next;
  ASSERT_TRUE(next.open(file, StartOf(4, TableBytes{}), error)) << error;
  ASSERT_TRUE(WriteFrames(next));
  ASSERT_TRUE(ReadRecordingFile(file, rec, error)) << error;
  EXPECT_EQ(rec.seed, 4);
}

TEST(RecordingWriterTest, OnlyARegularFileIsWrittenIntoAndItsOpenNeverWaits) {
  TempDir dir;
  for (const BlockedPart& c : MakeBlockedParts(dir)) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.file(c.name);
    const std::string part = file + ".part";
    TRecordingWriter writer;
    std::string error;
    auto opening = std::async(std::launch::async,
                              [&] { return writer.open(file, StartOf(1, TableBytes{}), error); });
    if (opening.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
      ADD_FAILURE() << "the open waits for a reader";
      // A reader lets it go on.
      const int reader = open(part.c_str(), O_RDONLY | O_NONBLOCK);
      opening.wait();
      if (reader >= 0) close(reader);
    }
    EXPECT_FALSE(opening.get());
    EXPECT_EQ(error.rfind("'" + part + "' " + c.refusal, 0), 0u) << error;
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  ExpectBlockedPartsUntouched(dir);
}

TEST(RecordingReaderTest, KeepsASeedDrawnAtStartUpWhateverItsSign) {
  TempDir dir;
  const std::string file = dir.file("negative.rec");
  TRecordingWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(file, StartOf(-624916322, TableBytes{}), error)) << error;
  writer.addStart(0, {});
  writer.addFrame(12, {});
  ASSERT_TRUE(writer.finish());
  Recording rec;
  ASSERT_TRUE(ReadRecordingFile(file, rec, error)) << error;
  EXPECT_EQ(rec.seed, -624916322);
}

TEST(RecordingReaderTest, ReadsOnlyRegularFiles) {
  TempDir dir;
  Recording rec;
  std::string error;
  EXPECT_FALSE(ReadRecordingFile(dir.file("missing.rec"), rec, error));
  EXPECT_EQ(error, "no such file");
  EXPECT_FALSE(ReadRecordingFile(dir.path(), rec, error));
  EXPECT_EQ(error, "not a regular file");
  // A FIFO would never end: it is refused without being opened.
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadRecordingFile(fifo, rec, error));
  EXPECT_EQ(error, "not a regular file");
}

}  // namespace
