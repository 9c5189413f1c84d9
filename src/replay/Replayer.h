// Plays a recording back into the game: the recorded clock readings become the game's clock and
// the recorded input is handed to the input state at the same moments it arrived in the
// recorded run, so that the same frames play again, each lasting as long as it did then; the
// game's reads of the table's file get what the recorded run read. The window's own events go
// to a state of the replayer's own, where only the viewer's keys are read: Escape ends the
// replay early, P or Pause holds it, and the volume keys set the volumes.
//
// A frame that came long after the one before in the recorded run (the game was stopped, or
// stalled) is not waited out in one: after a slice the replayer is waiting, and the caller shows
// the frame before again, a slice at a time (waitSlice), pumping the window's events, so that
// the window stays shown and the viewer's keys are answered at once meanwhile.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "harness/InputSource.h"
#include "platform/loop/Clock.h"
#include "platform/input/Input.h"
#include "replay/Recording.h"
#include "screens/TableBytes.h"

class TReplayer : public TInputSource, public TTableReads {
 public:
  /// A recorded frame up to this long is waited whole after it is shown: a game recorded at
  /// 20 frames a second or faster replays frame by frame.
  static constexpr double LONGEST_WHOLE_WAIT_MS = 50;
  /// A longer one is waited out in slices of a frame of the display's pace.
  static constexpr double WAIT_SLICE_MS = 1000.0 / 85;

  explicit TReplayer(const Recording& recording) : _recording(recording) {}
  ~TReplayer() override;
  TReplayer(const TReplayer&) = delete;
  TReplayer& operator=(const TReplayer&) = delete;

  /// Takes the game's clock, input and reads of the table over and hands in the start's input.
  /// Call before start-up, so that it finds the recorded joysticks and table.
  void begin();
  /// Gives the clock, the window's events and the table's reads back to the game.
  void end();

  /// The moment input arrives: reads the viewer's keys, then, unless the viewer holds the
  /// replay, sets the next frame's clock reading, hands in its input, and has the frame
  /// shown after as long as it came after the one before in the recorded run: at once a
  /// frame up to LONGEST_WHOLE_WAIT_MS long, a longer one after a slice and the wait.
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

  /// While the frame handed in last is still to be waited for (the recorded run waited longer
  /// for it than the slice its pumped paced): the length of the next still frame, at most
  /// WAIT_SLICE_MS. 0 once the wait is over. The wait runs on the steady clock from the first
  /// still frame, so that still frames that take longer than a slice do not draw it out.
  double waitSlice();
  /// The viewer holds the replay: the time until the next waitSlice does not count.
  void holdWait() { _waitMarked = false; }

  /// The next read of the table as the recorded run made it, while the recording holds one
  /// (a recording of format 2 holds none: its game reads the table it started from).
  bool recordedTableRead(TableRead& read) override;

 private:
  void apply(const RecordedEvent& event);

  const Recording& _recording;
  FrameClock _clock;
  InputState _live;
  std::size_t _next = 0;
  std::size_t _nextTableRead = 0;
  double _waitMs = 0;  ///< of the frame handed in last, still to be waited out
  std::chrono::steady_clock::time_point _waitMark;  ///< when waitSlice last measured the wait
  bool _waitMarked = false;                         ///< _waitMark counts
  bool _begun = false;
  bool _feeding = true;
  bool _held = false;
  bool _stopped = false;
  bool _exhausted = false;
};
