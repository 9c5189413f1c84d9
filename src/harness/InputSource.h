// Where the keys of a measured or replayed run come from: a script of key presses at frame
// numbers, or an autopilot that plays by looking at the game. A source feeds the one input
// state (Input()) before each frame, as the window's events do in the real game.
#pragma once

class TInputSource {
 public:
  virtual ~TInputSource() = default;
  /// Presses, releases and types what belongs to frame number `frame` (0 for the first frame).
  virtual void feed(int frame) = 0;
};
