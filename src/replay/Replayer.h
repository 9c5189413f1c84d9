// Plays a recording back into the game: the recorded clock readings become the game's clock and
// the recorded input is handed to the input state at the same moments it arrived in the
// recorded run, so that the same frames play again, each lasting as long as it did then. The
// window's own events go to a state of the replayer's own, where only the viewer's keys are
// read: Escape ends the replay early, P or Pause holds it, and the volume keys set the volumes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "harness/InputSource.h"
#include "platform/loop/Clock.h"
#include "platform/input/Input.h"
#include "replay/Recording.h"

class TReplayer : public TInputSource {
 public:
  explicit TReplayer(const Recording& recording) : _recording(recording) {}
  ~TReplayer() override;
  TReplayer(const TReplayer&) = delete;
  TReplayer& operator=(const TReplayer&) = delete;

  /// Takes the game's clock and input over and hands in the start's input. Call before
  /// start-up, so that it finds the recorded joysticks.
  void begin();
  /// Gives the clock and the window's events back to the game.
  void end();

  /// The moment input arrives: reads the viewer's keys, then, unless the viewer holds the
  /// replay, sets the next frame's clock reading, hands in its input, and has the frame
  /// shown after as long as it came after the one before in the recorded run.
  void pumped();
  /// pumped, for a run that feeds its input before each frame.
  void feed(int) override { pumped(); }

  /// While false, pumped reads only the viewer's keys (the held replay's still frames).
  void setFeeding(bool feeding) { _feeding = feeding; }
  /// The viewer asked to hold the replay, or to go on again.
  bool held() const { return _held; }
  /// The viewer pressed Escape.
  bool stopped() const { return _stopped; }
  /// The game asked for input after the last recorded frame.
  bool exhausted() const { return _exhausted; }
  /// Frames not handed in yet.
  std::size_t remaining() const { return _recording.frames.size() - _next; }

 private:
  void apply(const RecordedEvent& event);

  const Recording& _recording;
  FrameClock _clock;
  InputState _live;
  std::size_t _next = 0;
  bool _begun = false;
  bool _feeding = true;
  bool _held = false;
  bool _stopped = false;
  bool _exhausted = false;
};
