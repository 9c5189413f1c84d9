#include "replay/Replayer.h"

#include <algorithm>

#include "controls/PauseControl.h"
#include "platform/loop/App.h"
#include "platform/graphics/Graphics.h"

TReplayer::~TReplayer() { end(); }

void TReplayer::begin() {
  _clock.set(_recording.startClockMs);
  SetClock(&_clock);
  SetLiveInput(&_live);
  SetTableReads(this);
  _begun = true;
  for (const RecordedEvent& event : _recording.startEvents) apply(event);
}

void TReplayer::end() {
  if (!_begun) return;
  _begun = false;
  if (TableReads() == this) SetTableReads(nullptr);
  SetLiveInput(nullptr);
  SetClock(nullptr);
}

void TReplayer::pumped() {
  if (_live.keyHit(KEY_ESCAPE) > 0) _stopped = true;
  if (_live.keyHit(TPauseControl::KEY_P) + _live.keyHit(TPauseControl::KEY_PAUSE) > 0) {
    _held = !_held;
  }
  // The viewer's other keys stay in the viewer's state, where the volume control takes its
  // own each frame and nothing of the game looks.
  if (!_feeding) return;
  if (_next >= _recording.frames.size()) {
    _exhausted = true;
    return;
  }
  const RecordedFrame& frame = _recording.frames[_next];
  // Each frame lasts as long as it did in the recorded run. The first one's reading came
  // after the recorded run's start-up, which took its own time. A long one is mostly waited
  // out in still frames, so that the viewer is answered meanwhile.
  _waitMs = 0;
  _waitMarked = false;
  if (_next > 0) {
    const double length =
        static_cast<double>(frame.clockMs - _recording.frames[_next - 1].clockMs);
    const double now = length > LONGEST_WHOLE_WAIT_MS ? WAIT_SLICE_MS : length;
    _waitMs = length - now;
    PaceNextFrame(now);
  }
  ++_next;
  _clock.set(frame.clockMs);
  for (std::uint32_t i = 0; i < frame.eventCount; ++i) {
    apply(_recording.events[frame.firstEvent + i]);
  }
}

double TReplayer::waitSlice() {
  const auto now = std::chrono::steady_clock::now();
  if (_waitMarked) {
    _waitMs -= std::chrono::duration<double, std::milli>(now - _waitMark).count();
  }
  _waitMark = now;
  _waitMarked = true;
  if (_waitMs <= 0) _waitMs = 0;
  return std::min(_waitMs, WAIT_SLICE_MS);
}

bool TReplayer::recordedTableRead(TableRead& read) {
  if (_nextTableRead >= _recording.tableReads.size()) return false;
  read = _recording.tableRead(_nextTableRead++);
  return true;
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
