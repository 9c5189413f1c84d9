#include "screens/GInput.h"

#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "render/VectorText.h"

namespace {

constexpr int CHAR_FULL_STOP = 46;
constexpr int CURSOR_BLINK_MS = 400;
/// Width of one character place, as the cursor steps along the name.
constexpr int PLACE_WIDTH = 17;

}  // namespace

std::unique_ptr<TGInput> TGInput::Create(int x, int y, const std::string& text) {
  auto field = std::make_unique<TGInput>();
  field->X = x;
  field->Y = y;
  field->text = text;
  field->time = MilliSecs();
  return field;
}

std::string TGInput::finishedText() const {
  if (text.empty()) return std::string(MAX_LENGTH, '_');
  std::string filled = text;
  if (filled.size() < MAX_LENGTH) filled.append(MAX_LENGTH - filled.size(), '_');
  return filled;
}

bool TGInput::takeChar(int c) {
  if (c > 0 && text.size() < MAX_LENGTH) {
    switch (c) {
      case KEY_BACKSPACE:
      case CHAR_FULL_STOP:
        if (!text.empty()) text.pop_back();
        return false;
      case KEY_ENTER:
        text = finishedText();
        return true;
      case KEY_SPACE:
        text += '_';
        return false;
      default:
        // Characters travel through the file as single bytes: only the low 8 bits are kept.
        text += static_cast<char>(c & 0xFF);
        return false;
    }
  }
  // The field is full (or nothing was typed): only Enter and Backspace still count.
  if (c == KEY_ENTER) return true;
  if (c == KEY_BACKSPACE && !text.empty()) text.pop_back();
  return false;
}

bool TGInput::Update() {
  if (enabled) {
    if (takeChar(GetChar())) return true;

    const int length = static_cast<int>(text.size());
    Width = PLACE_WIDTH * (text.size() < MAX_LENGTH ? length + 1 : length);
    Height = 10;
    const int now = MilliSecs();
    if (now > time + CURSOR_BLINK_MS) {
      cursor = !cursor;
      time = now;
    }
    // Under the next character's place, or under the third character when the name is full.
    if (cursor) {
      DrawLine(static_cast<float>(X + Width - PLACE_WIDTH), static_cast<float>(Y + Height),
               static_cast<float>(X + Width), static_cast<float>(Y + Height));
    }
  }
  DrawVectorText(text, static_cast<float>(X), static_cast<float>(Y), 1, 1);
  return false;
}
