// A one-line text field for the three-character name of a new high score, drawn with the
// vector font. It takes one typed character per Update and shows a blinking cursor under the
// place of the next character.
#pragma once

#include <memory>
#include <string>

class TGInput {
 public:
  /// The longest name the field takes.
  static constexpr std::size_t MAX_LENGTH = 3;

  /// A new field showing text at (x, y), with its blink timer starting now.
  static std::unique_ptr<TGInput> Create(int x, int y, const std::string& text);

  /// Takes the next typed character (if any), then draws the cursor and the text. True when Enter
  /// finished the entry: the text is then filled up with "_" to three characters and nothing is
  /// drawn. A disabled field only draws its text.
  bool Update();

  /// The text as Enter leaves it: "___" when empty, shorter texts filled up with "_" to three.
  std::string finishedText() const;

  std::string text;     ///< typed so far, one byte per character
  bool enabled = true;  ///< false: keys are not read and no cursor is drawn
  int Width = 0;        ///< x offset of the cursor's right end
  int Height = 0;       ///< y offset of the cursor line
  bool cursor = false;  ///< blink phase; the cursor is drawn while true
  int X = 0;
  int Y = 0;
  int time = 0;  ///< MilliSecs() of the last blink toggle

 private:
  /// Applies one typed character; true when it finished the entry.
  bool takeChar(int c);
};
