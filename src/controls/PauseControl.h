// Pausing a wave in play. P (or the key the player chose for pausing, which reaches the game as
// P) or the Pause key pauses it; the window losing the keyboard focus
// and the player's pad being pulled out pause it by themselves, and a wave that begins while the
// window has not the focus (lost on a wave's intro, say) begins paused: nobody is there to play
// it. P or Pause again, or Start on a
// pad, goes on exactly where it stopped: a pad player then plays on with the pad that pressed
// Start, and with the keyboard when a key went on while the pad is still gone. While paused
// the game's clock stands still and the state machine does not step, so nothing of the game
// moves or counts; the frame that was shown last stays on screen under "PAUSED", the effects
// are held, and events are still taken: Escape (or a pad's Back) ends the program as it does
// in a wave, and a close request ends it at once.
#pragma once

#include "platform/graphics/Image.h"

class TPauseControl {
 public:
  static constexpr int KEY_P = 'P';
  static constexpr int KEY_PAUSE = 19;

  /// Once a frame, before the state machine: reads the pause keys, the focus and whether the
  /// player's pad is still there, and pauses or goes on. The first update that finds a wave in
  /// play (the frame after its first) pauses it when the window has not the focus. True when
  /// this frame is a paused one: the caller then shows it with showPausedFrame and does not
  /// step the game.
  bool update(bool waveInPlay);
  bool paused() const { return _paused; }
  /// One paused frame: the frame that stood still, presented again (the banner is drawn over
  /// it with the other overlays).
  void showPausedFrame();

  /// Just before a frame is presented, with whether something will be drawn over it: a clean
  /// copy of the frame is then kept, so that a pause never freezes an overlay into the picture.
  void beforeOverlays(bool covered);
  /// Draws the banner while paused.
  void drawOverlay() const;
  /// Goes on, if paused, and lets the copy of the frame go (before the display closes).
  void reset();

  /// A replay waiting out a frame that came long after the one before in the recorded run: the
  /// frame on screen presented again as it is, without the replay's banner (a paused game keeps
  /// its own); nothing of the game steps. `first`: the wait begins, and the frame on screen is
  /// kept for it.
  void showStillFrame(bool first);

  /// The viewer's pause of a replay, outside the game: the frame on screen stays with the
  /// banner and the effects stand still, while the game's own pause and clock are left as the
  /// recording has them. Holding while held changes nothing.
  void hold(bool on);
  bool held() const { return _held; }

 private:
  void pause();
  void resume();

  void keepStill();

  bool _paused = false;
  bool _held = false;
  bool _waveWasInPlay = false;  ///< a wave was in play at the last update
  TImagePtr _still;             ///< the frame that stays on screen while paused
  bool _stillIsFresh = false;  ///< _still holds the last frame shown, without overlays
};
