#include "replay/Recorder.h"

#include <algorithm>
#include <utility>

#include "platform/loop/App.h"

TRecorder::~TRecorder() { stopListening(); }

void TRecorder::stopListening() {
  if (!_listening) return;
  Input().setListener(nullptr);
  if (TableReads() == this) SetTableReads(nullptr);
  _listening = false;
}

bool TRecorder::open(const std::string& path, Recording start, std::string& error) {
  _start = std::move(start);
  _heard.clear();
  _readsBeforeStart.clear();
  _closeSeen = AppTerminate();
  _begun = false;
  if (!_writer.open(path, _start, error)) return false;
  Input().setListener(this);
  SetTableReads(this);
  _listening = true;
  return true;
}

void TRecorder::started() {
  if (_begun) return;
  _writer.addStart(_start.startClockMs, _heard);
  _heard.clear();
  // The start record comes first in the file; start-up's read of the table follows it.
  for (const TableRead& read : _readsBeforeStart) _writer.addTableRead(read);
  _readsBeforeStart.clear();
  _begun = true;
}

void TRecorder::capture(std::int64_t clockMs) {
  started();
  // A close request arrives with the window's events; the game sees it from now on.
  if (AppTerminate() && !_closeSeen) {
    _closeSeen = true;
    add(RecordedEvent::Kind::CloseRequest);
  }
  _writer.addFrame(clockMs, _heard);
  _heard.clear();
}

bool TRecorder::finish() {
  stopListening();
  started();
  return _writer.finish();
}

void TRecorder::abandon() {
  stopListening();
  _writer.abandon();
}

void TRecorder::tableRead(const TableRead& read) {
  if (_begun) {
    _writer.addTableRead(read);
  } else {
    _readsBeforeStart.push_back(read);
  }
}

void TRecorder::add(RecordedEvent::Kind kind, int a, int b, float x, float y) {
  _heard.push_back(RecordedEvent{kind, a, b, x, y});
}

void TRecorder::keyPressed(int vk) { add(RecordedEvent::Kind::KeyPress, vk); }
void TRecorder::keyReleased(int vk) { add(RecordedEvent::Kind::KeyRelease, vk); }
void TRecorder::charTyped(int c) { add(RecordedEvent::Kind::Char, c); }
void TRecorder::allReleased() { add(RecordedEvent::Kind::ReleaseAll); }
void TRecorder::focusLost() { add(RecordedEvent::Kind::FocusLost); }
void TRecorder::focusGained() { add(RecordedEvent::Kind::FocusGained); }
void TRecorder::joystickSet(int port, bool present, bool controller) {
  add(RecordedEvent::Kind::Joystick, port, present ? (controller ? 2 : 1) : 0);
}
void TRecorder::joyAxesSet(int port, float x, float y) {
  // Nothing reads the stick between two events of one frame, so only where it came to rest
  // matters: a stick's motions are kept as one a frame, and a noisy stick during a long stall
  // does not fill the frame with them. The earlier motion goes, the new one takes its turn.
  std::erase_if(_heard, [port](const RecordedEvent& e) {
    return e.kind == RecordedEvent::Kind::JoyAxes && e.a == port;
  });
  add(RecordedEvent::Kind::JoyAxes, port, 0, x, y);
}
void TRecorder::joyButtonPressed(int port, int button) {
  add(RecordedEvent::Kind::JoyPress, port, button);
}
void TRecorder::joyButtonReleased(int port, int button) {
  add(RecordedEvent::Kind::JoyRelease, port, button);
}
void TRecorder::padButtonPressed(int port, PadButton button) {
  add(RecordedEvent::Kind::PadPress, port, static_cast<int>(button));
}
void TRecorder::padButtonReleased(int port, PadButton button) {
  add(RecordedEvent::Kind::PadRelease, port, static_cast<int>(button));
}
