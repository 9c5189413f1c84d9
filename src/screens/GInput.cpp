#include "screens/GInput.h"

#include <cstring>
#include <limits>

#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "render/VectorText.h"

namespace {

constexpr int CHAR_FULL_STOP = 46;
constexpr int CURSOR_BLINK_MS = 400;
/// Width of one character place, as the cursor steps along the name.
constexpr int PLACE_WIDTH = 17;

// -1, 0 or 1: which way a stick's axis leans far enough to count.
int Lean(float value) {
  if (value <= -TGInput::STICK_PUSHED) return -1;
  if (value >= TGInput::STICK_PUSHED) return 1;
  return 0;
}

}  // namespace

std::unique_ptr<TGInput> TGInput::Create(int x, int y, const std::string& text) {
  auto field = std::make_unique<TGInput>();
  field->X = x;
  field->Y = y;
  field->text = text;
  field->time = MilliSecs();
  for (int port = 0; port < MAX_JOYSTICKS; ++port) {
    Stick& stick = field->_sticks[port];
    stick.x = Lean(JoyX(port));
    stick.y = Lean(JoyY(port));
    // Held on from play: it turns nothing until it has been let go.
    stick.turnAt = std::numeric_limits<int>::max();
  }
  return field;
}

bool TGInput::showsPadLetter() const {
  return !keyboardTyping && JoyCount() > 0 && text.size() < MAX_LENGTH;
}

std::string TGInput::finishedText() const {
  if (text.empty()) return std::string(MAX_LENGTH, '_');
  std::string filled = text;
  if (filled.size() < MAX_LENGTH) filled.append(MAX_LENGTH - filled.size(), '_');
  return filled;
}

bool TGInput::takeChar(int c) {
  // The keyboard types: the pad's letter under the cursor would only be in the way.
  if (c > 0) keyboardTyping = true;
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

void TGInput::turnLetter(int steps) {
  const char* at = padLetter != '\0' ? std::strchr(PAD_LETTERS, padLetter) : nullptr;
  if (!at) {
    // A character the keyboard typed and B took back: turning starts again from A.
    padLetter = PAD_LETTERS[0];
    return;
  }
  const int count = static_cast<int>(std::strlen(PAD_LETTERS));
  const int index = static_cast<int>(at - PAD_LETTERS);
  padLetter = PAD_LETTERS[((index + steps) % count + count) % count];
}

bool TGInput::takePads() {
  const int now = MilliSecs();
  for (int port = 0; port < MAX_JOYSTICKS; ++port) {
    Stick& stick = _sticks[port];
    if (!JoyPresent(port)) {
      stick = Stick{};
      continue;
    }
    int takes = ActionHit(Action::Fire, port);
    int backs = ActionHit(Action::Erase, port);
    const int ends = ActionHit(Action::Start, port);

    // Right and left act once per push; up and down turn once, then on while held.
    const int x = Lean(JoyX(port));
    if (x != stick.x) {
      if (x > 0) ++takes;
      if (x < 0) ++backs;
      stick.x = x;
    }
    const int y = Lean(JoyY(port));
    int turn = 0;
    if (y != stick.y) {
      stick.y = y;
      turn = -y;  // up (y leans below 0) turns to the next letter
      stick.turnAt = now + TURN_REPEAT_DELAY_MS;
    } else if (y != 0 && now >= stick.turnAt) {
      turn = -y;
      stick.turnAt = now + TURN_REPEAT_PERIOD_MS;
    }

    if (turn != 0 || takes > 0 || backs > 0) keyboardTyping = false;
    if (turn != 0 && text.size() < MAX_LENGTH) turnLetter(turn);
    for (; backs > 0 && !text.empty(); --backs) {
      padLetter = text.back();
      text.pop_back();
    }
    for (; takes > 0 && text.size() < MAX_LENGTH; --takes) {
      text += padLetter;
      padLetter = PAD_LETTERS[0];
    }
    if (ends > 0) {
      // The name as it stands on screen, the letter under the cursor with it.
      if (showsPadLetter()) text += padLetter;
      text = finishedText();
      return true;
    }
  }
  return false;
}

bool TGInput::Update() {
  if (enabled) {
    if (takeChar(GetChar())) return true;
    if (takePads()) return true;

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
  const std::string shown = enabled && showsPadLetter() ? text + padLetter : text;
  DrawVectorText(shown, static_cast<float>(X), static_cast<float>(Y), 1, 1);
  return false;
}
