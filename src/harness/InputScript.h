// Recorded input: key presses, key releases and typed characters at frame numbers. Played back
// with the same seed, the same script gives the same game.
#pragma once

#include <string>
#include <vector>

#include "harness/InputSource.h"

class TInputScript : public TInputSource {
 public:
  /// The key (a virtual-key code, Input.h) goes down before frame `frame`. Enter and Backspace
  /// also arrive as typed characters, as they do from the keyboard.
  TInputScript& press(int frame, int key);
  /// The key goes up before frame `frame`.
  TInputScript& release(int frame, int key);
  /// A press before `frame` and the release before `frame + 1`: one tap.
  TInputScript& tap(int frame, int key);
  /// Types the characters of `text`, one a frame from `frame` on ("\r" is Enter).
  TInputScript& type(int frame, const std::string& text);

  void feed(int frame) override;
  /// The frame after the last scripted event.
  int length() const;

 private:
  enum class Kind { Press, Release, Char };
  struct Event {
    int frame;
    Kind kind;
    int code;
  };
  TInputScript& add(int frame, Kind kind, int code);

  std::vector<Event> _events;  // in frame order; equal frames in the order added
  std::size_t _next = 0;       // the first event not fed yet
};
