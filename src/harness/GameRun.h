// The whole game run frame by frame under control: a virtual clock that moves 1000/85 ms a
// frame, a fixed seed, keys from a script or an autopilot, drawing through the GL backend or
// dropped, and a folder of its own for "highscore.bin". With the same seed and the same input
// source two runs play the same game, frame for frame. Tests, the benchmark and the soak test
// drive the game through it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/GameStateHash.h"
#include "app/PlayerSettings.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "platform/sound/Sound.h"
#include "screens/TableBytes.h"

class TInputSource;

struct GameRunOptions {
  int seed = 1;
  /// Open a window (the offscreen driver needs no display) and load the images; without it the
  /// game runs without images and draws nothing.
  bool openGraphics = true;
  /// Draw through GL, or drop the drawing at the backend.
  GraphicsBackend backend = GraphicsBackend::Null;
  /// The sound engine; null makes the game's own over the audio device.
  std::unique_ptr<TISoundEngine> soundEngine;
  /// The remembered settings the run starts from, and where changes go (empty: nowhere).
  PlayerSettings settings;
  std::filesystem::path settingsFile;
  /// A replay's table, kept in memory instead of the scratch folder's file.
  std::optional<TableBytes> tableInMemory;
  /// Runs just before start-up, in the scratch folder with the virtual clock set: where the
  /// program's --record opens its recorder and --replay begins its replayer, so that start-up's
  /// read of the table is recorded, or replayed, as the program does it.
  std::function<void()> beforeStartUp;
};

/// What a run has done so far.
struct GameRunTotals {
  int frames = 0;
  int score = 0;   ///< the running score of the game at the last frame
  int kills = 0;   ///< comets and splinters shot, over all waves of all games
  int deaths = 0;  ///< ship deaths over all waves of all games
  /// How often each state became current, by id (ids above 99 are not counted).
  std::array<int, 100> entered{};
  /// A hash of every body's position, angle and velocity chained over all frames of play.
  std::uint64_t trace = HASH_START;
};

class TGameRun {
 public:
  static constexpr double FRAME_MS = 1000.0 / 85.0;

  /// Starts the game up in a fresh scratch folder with a virtual clock at 0.
  explicit TGameRun(GameRunOptions options = {});
  /// Shuts the game down, brings back the real clock and the program's end, and removes the
  /// scratch folder.
  ~TGameRun();
  TGameRun(const TGameRun&) = delete;
  TGameRun& operator=(const TGameRun&) = delete;

  /// Keys for the following frames come from `source` (not owned; null: no keys).
  void setInput(TInputSource* source) { _input = source; }

  /// One frame: feedInput, playFrame, account. Nothing happens once the game asked to end.
  void step();
  /// The input source's keys for the coming frame.
  void feedInput();
  /// One turn of the main loop, then the clock moves on by one frame: the game's own work, and
  /// all of it, for a caller that times the frame.
  void playFrame();
  /// Adds the frame to the totals.
  void account();
  /// Steps until `frames` frames have run in all, or the game asked to end.
  void runUntil(int frames);

  int frame() const { return _totals.frames; }
  /// The id of the current state; 0 before the first frame.
  int state() const;
  /// True once the game asked the program to end (Escape or a close request).
  bool ended() const { return _ended; }
  const GameRunTotals& totals() const { return _totals; }
  VirtualClock& clock() { return _clock; }

 private:
  VirtualClock _clock;
  TInputSource* _input = nullptr;
  std::filesystem::path _folder;
  std::filesystem::path _previousFolder;
  bool _ended = false;
  GameRunTotals _totals;
  int _lastState = 0;
  int _lastKills = 0;
  int _lastDeaths = 0;
};
