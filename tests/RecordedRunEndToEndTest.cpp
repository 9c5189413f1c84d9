// The real binary under Xvfb: a recording whose disk fills up keeps its whole chunks, its
// closing line counts the frames in the file, and a replay of that file ends on the same line;
// and the keys a viewer presses during a replay stay out of the replayed game.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "replay/Recording.h"
#include "support/EndToEnd.h"
#include "support/ScratchFolder.h"

namespace {

// Whether the file holds `text`.
bool FileHolds(const std::string& path, const std::string& text) {
  return ReadWholeFile(path).find(text) != std::string::npos;
}

// Flies the wave in play with `direction` and fire held until done() holds, for a minute at most
// on a loaded machine, then lets the keys go; whether it held.
bool FlyUntil(GameProcess& game, const std::string& direction, const std::function<bool()>& done) {
  const bool held = game.keyDown(direction) && game.keyDown("space");
  const bool happened = held && WaitFor(60000, done);
  game.keyUp(direction);
  game.keyUp("space");
  return happened;
}

// Whether the game still draws: its screen changes within twenty seconds, as the stars move on
// every screen.
bool ScreenMoves(GameProcess& game, const TempDir& dir) {
  const auto lit = [](int r, int g, int b) { return r + g + b > 0; };
  const std::string first = dir.file("moving-first.png");
  if (!game.screenshot(first)) return false;
  const std::string before = PixelMask(first, 0, 0, 800, 600, lit);
  return WaitForScreen(
      game, dir.file("moving-later.png"),
      [&](const std::string& shot) { return PixelMask(shot, 0, 0, 800, 600, lit) != before; },
      20000);
}

std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t byte = static_cast<unsigned char>(bytes.at(at + i));
    value |= byte << (8 * i);
  }
  return value;
}

// True when the recording's bytes end exactly where a chunk ends: the header (magic, format,
// rules from format 4 on, version, seed, table, CRC), then chunks walked by their lengths.
bool EndsWithAWholeChunk(const std::string& bytes) {
  const std::size_t rules = bytes.at(8) >= 4 ? 2 : 0;
  const std::size_t version = static_cast<unsigned char>(bytes.at(10 + rules));
  const std::size_t tableLength = U32At(bytes, 11 + rules + version + 5);
  std::size_t at = 11 + rules + version + 9 + tableLength + 4;
  while (at + 12 <= bytes.size()) at += 12 + U32At(bytes, at);
  return at == bytes.size();
}

// Starts the binary with writes to files past `bytes` failing as on a full disk (a file size
// limit, its signal ignored as the child inherits it).
class GameOnAFullDisk {
 public:
  GameOnAFullDisk(const XvfbServer& x, const TempDir& dir, int bytes,
                  const std::vector<std::string>& args) {
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> all{"--fsize=" + std::to_string(bytes),
                                 std::getenv("STARWRACK_BINARY")};
    all.insert(all.end(), args.begin(), args.end());
    game = std::make_unique<GameProcess>(x.display(), dir.path(), std::vector<std::string>{},
                                         all, dir.file("record.out"), "/usr/bin/prlimit",
                                         dir.file("record.err"));
    std::signal(SIGXFSZ, handler);
  }
  std::unique_ptr<GameProcess> game;
};

TEST(RecordedRunEndToEnd, ARecordingWhoseDiskFillsUpReplaysToItsOwnLine) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  const std::string recording = dir.file("game.rec");
  {
    // Room for the header and a few seconds of play.
    GameOnAFullDisk full(x, dir, 700, {"-w", "--record", recording});
    GameProcess& game = *full.game;
    ASSERT_TRUE(game.waitForWindow(15000));
    ASSERT_NO_FATAL_FAILURE(StartWave(game, dir));
    ASSERT_TRUE(FlyUntil(game, "Up", [&] { return FileHolds(dir.file("record.err"), "stopped"); }))
        << ReadWholeFile(dir.file("record.err"));
    // The game plays on without its recording, until it is closed.
    ASSERT_TRUE(ScreenMoves(game, dir)) << "the game stopped with its recording";
    ASSERT_TRUE(game.requestClose());
    ASSERT_EQ(game.waitExit(END_LIMIT_MS), 1) << ReadWholeFile(dir.file("record.err"));
  }
  const std::string recorded = RunSummary(ReadWholeFile(dir.file("record.out")), "recorded");
  ASSERT_FALSE(recorded.empty()) << ReadWholeFile(dir.file("record.out"));
  EXPECT_FALSE(std::filesystem::exists(recording));
  // What is left of the recording is beside the name it would have had.
  std::string part;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("game.rec", 0) == 0) part = entry.path().string();
  }
  ASSERT_FALSE(part.empty());
  EXPECT_TRUE(EndsWithAWholeChunk(ReadWholeFile(part)));
  Recording kept;
  std::string error;
  ASSERT_TRUE(ReadRecordingFile(part, kept, error)) << error;
  EXPECT_FALSE(kept.finished);
  EXPECT_EQ(recorded.substr(0, recorded.find(' ')), std::to_string(kept.frames.size()));
  EXPECT_NE(ReadWholeFile(dir.file("record.err")).find(
                "it keeps its first " + std::to_string(kept.frames.size()) + " frames"),
            std::string::npos)
      << ReadWholeFile(dir.file("record.err"));

  GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", part},
                     dir.file("replay.out"), {}, dir.file("replay.err"));
  ASSERT_TRUE(replay.waitForWindow(15000));
  ASSERT_EQ(replay.waitExit(60000), 0);
  EXPECT_EQ(RunSummary(ReadWholeFile(dir.file("replay.out")), "replayed"), recorded);
  const std::string note = "starwrack: " + part + ": the recording was cut off; replaying its " +
                           std::to_string(kept.frames.size()) + " frames\n";
  EXPECT_NE(ReadWholeFile(dir.file("replay.err")).find(note), std::string::npos)
      << ReadWholeFile(dir.file("replay.err"));
}

TEST(RecordedRunEndToEnd, TheViewersKeysStayOutOfTheReplayedGame) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  const std::string recording = dir.file("game.rec");
  {
    GameProcess game(x.display(), dir.path(), {}, {"-w", "--record", recording},
                     dir.file("record.out"));
    ASSERT_TRUE(game.waitForWindow(15000));
    ASSERT_NO_FATAL_FAILURE(StartWave(game, dir));
    // Flown and fired until a whole chunk of the recording holds the keys, about a second of play
    // at full pace.
    const std::string part = recording + ".part";
    const int flown = FramesOnDisk(part) + 2 * TRecordingWriter::FRAMES_PER_CHUNK;
    ASSERT_TRUE(FlyUntil(game, "Right", [&] { return FramesOnDisk(part) >= flown; }))
        << "the recording was not written as the game went";
    ASSERT_TRUE(game.key("Escape"));
    ASSERT_EQ(game.waitExit(END_LIMIT_MS), 0);
  }
  const std::string recorded = RunSummary(ReadWholeFile(dir.file("record.out")), "recorded");
  ASSERT_FALSE(recorded.empty()) << ReadWholeFile(dir.file("record.out"));
  const std::string settings = dir.file("config/starwrack/settings");
  ASSERT_FALSE(std::filesystem::exists(settings));

  GameProcess replay(x.display(), dir.path(), {}, {"-w", "--replay", recording},
                     dir.file("replay.out"));
  ASSERT_TRUE(replay.waitForWindow(15000));
  // The viewer starts a game, flies, fires, types a name and turns the sound off and down
  // while the recorded game plays; the replay ends with the recording all the same. A key may
  // miss the window once the replay has ended.
  replay.keyDown("Up");
  for (const char* key : {"space", "Left", "Return", "F9", "space", "Down", "F5", "space"}) {
    replay.key(key);
  }
  replay.type("ZED");
  replay.keyUp("Up");
  ASSERT_EQ(replay.waitExit(60000), 0);
  EXPECT_EQ(RunSummary(ReadWholeFile(dir.file("replay.out")), "replayed"), recorded);
  // Volumes set during a replay are for that replay alone.
  EXPECT_FALSE(std::filesystem::exists(settings));
}

}  // namespace
