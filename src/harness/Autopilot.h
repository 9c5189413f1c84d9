// A player for measured and long runs: it looks at the game through its globals and presses
// keys as a player would. In a wave it turns toward the nearest comet, splinter or pickup on
// screen, thrusts toward it, backs off when close and fires when it is lined up. It starts a
// game from the title, skips the wave intros, types a name when the high-score table asks for
// one, and every few games leaves the title alone so that the credits and the high-score table
// come round. It reads no random numbers, so a run with it stays repeatable.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "harness/InputSource.h"

class TAutopilot : public TInputSource {
 public:
  struct Options {
    /// Every this many games the title is left alone until the credits and the high-score
    /// table have been shown; 0 never waits.
    int attractEvery = 3;
    /// The name typed into the high-score table (three characters).
    std::string name = "BOT";
  };

  TAutopilot() = default;
  explicit TAutopilot(Options options) : _options(std::move(options)) {}

  void feed(int frame) override;

  int gamesStarted() const { return _gamesStarted; }
  int namesTyped() const { return _namesTyped; }
  int attractLoops() const { return _attractLoops; }

 private:
  void onTitle(int frame);
  void onHighScore(int frame);
  void fly();
  void hold(int key, bool down);
  void releaseAll();
  void tap(int key);

  Options _options;
  int _state = 0;         // the state current at the last frame fed
  int _previous = 0;      // the state current before that one
  int _enteredAt = 0;     // frame at which _state became current
  int _tapped = 0;        // a key tapped last frame, released now; 0 for none
  bool _held[256] = {};   // keys this pilot holds down
  int _gamesStarted = 0;
  int _namesTyped = 0;
  int _attractLoops = 0;
  bool _waitForAttract = false;
  bool _creditsSeen = false;
  bool _tableSeen = false;
  std::size_t _typed = 0;  // characters of the name typed in this visit of the table
};
