/*
 * Plays a recording's input back in place of the player's: begin installs its own clock at the
 * recording's start and its own live input, then applies the start events; pumped, run after each
 * input pump, reads the viewer's Escape and pause keys, drops the rest, and while feeding plays
 * one recorded frame; end undoes both installs.
 */
#include "app/Replayer.h"

#include "app/PauseControl.h"
#include "platform/App.h"

// end returns at once when not begun, so an earlier end makes this one do nothing.
TReplayer::~TReplayer() { end(); }

void TReplayer::begin() {
  _clock.set(_recording.startClockMs);
  SetClock(&_clock);
  SetLiveInput(&_live);
  _begun = true;
  for (const RecordedEvent& event : _recording.startEvents) apply(event);
}

void TReplayer::end() {
  if (!_begun) return;
  _begun = false;
  SetLiveInput(nullptr);
  SetClock(nullptr);
}

void TReplayer::pumped() {
  if (_live.keyHit(KEY_ESCAPE) > 0) _stopped = true;
  // Counts are summed: P and Pause hit in the same frame toggle once.
  if (_live.keyHit(TPauseControl::KEY_P) + _live.keyHit(TPauseControl::KEY_PAUSE) > 0) {
    _held = !_held;
  }
  // Nothing else of the viewer's is kept for later.
  _live.flushKeys();
  _live.flushJoy(-1);
  if (!_feeding) return;
  // Set on the first pump after the last frame was played.
  if (_next >= _recording.frames.size()) {
    _exhausted = true;
    return;
  }
  const RecordedFrame& frame = _recording.frames[_next++];
  _clock.set(frame.clockMs);
  // A frame with firstEvent 5 and eventCount 3 applies events 5, 6 and 7.
  for (std::uint32_t i = 0; i < frame.eventCount; ++i) {
    apply(_recording.events[frame.firstEvent + i]);
  }
}

void TReplayer::apply(const RecordedEvent& e) {
  InputState& input = Input();
  switch (e.kind) {
    case RecordedEvent::Kind::KeyPress: input.pressKey(e.a); break;
    case RecordedEvent::Kind::KeyRelease: input.releaseKey(e.a); break;
    case RecordedEvent::Kind::Char: input.typeChar(e.a); break;
    case RecordedEvent::Kind::ReleaseAll: input.releaseAll(); break;
    case RecordedEvent::Kind::FocusLost: input.loseFocus(); break;
    case RecordedEvent::Kind::FocusGained: input.gainFocus(); break;
    case RecordedEvent::Kind::Joystick: input.setJoystick(e.a, e.b != 0, e.b == 2); break;
    case RecordedEvent::Kind::JoyAxes: input.setJoyAxes(e.a, e.x, e.y); break;
    case RecordedEvent::Kind::JoyPress: input.pressJoyButton(e.a, e.b); break;
    case RecordedEvent::Kind::JoyRelease: input.releaseJoyButton(e.a, e.b); break;
    case RecordedEvent::Kind::PadPress: input.pressPadButton(e.a, static_cast<PadButton>(e.b)); break;
    case RecordedEvent::Kind::PadRelease:
      input.releasePadButton(e.a, static_cast<PadButton>(e.b));
      break;
    case RecordedEvent::Kind::CloseRequest: RequestTerminate(); break;
  }
}
