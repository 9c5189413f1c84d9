// A one-line text field for the three-character name of a new high score, drawn with the
// vector font. It takes one typed character per Update and shows a blinking cursor under the
// place of the next character.
//
// A pad (or any joystick) enters the name as arcade games have it: the letter under the cursor
// is shown, up and down turn it, right or A (a raw joystick's fire button) takes it and moves
// on, left or B takes the last letter back to be turned again, and Start ends the entry with
// the name as it stands on screen. The letter under the cursor shows while a joystick is
// plugged in, and hides while the keyboard types, so a keyboard entry looks and ends as it
// always did.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/input/Input.h"

class TGInput {
 public:
  /// The longest name the field takes.
  static constexpr std::size_t MAX_LENGTH = 3;
  /// The letters up and down turn through, in order; down from the first gives the last.
  static constexpr const char* PAD_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  /// A stick held up or down turns on by itself after this long, then once every period.
  static constexpr int TURN_REPEAT_DELAY_MS = 400;
  static constexpr int TURN_REPEAT_PERIOD_MS = 150;
  /// How far a stick must lean to count as pushed, of its full way.
  static constexpr float STICK_PUSHED = 0.5f;

  /// A new field showing text at (x, y), with its blink timer starting now. A stick already
  /// leaning (still held from play) does nothing until it is let go.
  static std::unique_ptr<TGInput> Create(int x, int y, const std::string& text);

  /// Takes the next typed character (if any) and what the joysticks did, then draws the cursor
  /// and the text. True when Enter or a pad's Start finished the entry: the text is then filled
  /// up with "_" to three characters and nothing is drawn. A disabled field only draws its text.
  bool Update();

  /// The text as Enter leaves it: "___" when empty, shorter texts filled up with "_" to three.
  std::string finishedText() const;
  /// True while the letter under the cursor is shown: a joystick is plugged in, the keyboard
  /// has not typed since a joystick was last used, and the name has room for it.
  bool showsPadLetter() const;

  std::string text;     ///< typed so far, one byte per character
  bool enabled = true;  ///< false: keys are not read and no cursor is drawn
  int Width = 0;        ///< x offset of the cursor's right end
  int Height = 0;       ///< y offset of the cursor line
  bool cursor = false;  ///< blink phase; the cursor is drawn while true
  int X = 0;
  int Y = 0;
  int time = 0;  ///< MilliSecs() of the last blink toggle
  char padLetter = 'A';         ///< the letter under the cursor that a joystick turns and takes
  bool keyboardTyping = false;  ///< the keyboard typed last: the letter under the cursor hides

 private:
  /// Where one joystick's stick leans: -1, 0 or 1 each way (y down), and when a held up or
  /// down turns the letter again.
  struct Stick {
    int x = 0;
    int y = 0;
    int turnAt = 0;
  };

  /// Applies one typed character; true when it finished the entry.
  bool takeChar(int c);
  /// Applies what every joystick did since the last call; true when Start finished the entry.
  bool takePads();
  /// Turns the letter under the cursor by steps through PAD_LETTERS.
  void turnLetter(int steps);

  std::array<Stick, MAX_JOYSTICKS> _sticks{};
};
