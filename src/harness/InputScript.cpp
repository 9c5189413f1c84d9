#include "harness/InputScript.h"

#include <algorithm>

#include "platform/input/Input.h"

TInputScript& TInputScript::add(int frame, Kind kind, int code) {
  Event event{frame, kind, code};
  // Keeps the events sorted by frame, a new one after those of its frame already there.
  auto at = std::upper_bound(_events.begin(), _events.end(), event,
                             [](const Event& a, const Event& b) { return a.frame < b.frame; });
  // An event for a frame already fed would never be seen; the script is written up front.
  if (static_cast<std::size_t>(at - _events.begin()) < _next) return *this;
  _events.insert(at, event);
  return *this;
}

TInputScript& TInputScript::press(int frame, int key) {
  add(frame, Kind::Press, key);
  if (key == KEY_ENTER || key == KEY_BACKSPACE) add(frame, Kind::Char, key);
  return *this;
}

TInputScript& TInputScript::release(int frame, int key) { return add(frame, Kind::Release, key); }

TInputScript& TInputScript::tap(int frame, int key) {
  press(frame, key);
  return release(frame + 1, key);
}

TInputScript& TInputScript::type(int frame, const std::string& text) {
  for (unsigned char c : text) add(frame++, Kind::Char, c);
  return *this;
}

void TInputScript::feed(int frame) {
  InputState& input = Input();
  for (; _next < _events.size() && _events[_next].frame <= frame; ++_next) {
    const Event& e = _events[_next];
    switch (e.kind) {
      case Kind::Press:
        input.pressKey(e.code);
        break;
      case Kind::Release:
        input.releaseKey(e.code);
        break;
      case Kind::Char:
        input.typeChar(e.code);
        break;
    }
  }
}

int TInputScript::length() const { return _events.empty() ? 0 : _events.back().frame + 1; }
