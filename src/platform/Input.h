// Keyboard and joystick as the game reads them. Key codes are Windows virtual-key codes
// (8 Backspace, 13 Enter, 27 Escape, 32 Space, 37..40 Left/Up/Right/Down, 48..57 digits,
// 65..90 letters). The window's events feed one InputState; tests feed it themselves.
#pragma once

#include <array>
#include <deque>

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DOWN = 40;

constexpr int MAX_JOYSTICKS = 8;
constexpr int MAX_JOY_BUTTONS = 16;

/// Hears every change that arrives in an input state from outside the game (the window's
/// events, an input script), in order: what a recording keeps. The game's own reading and
/// forgetting of presses is not a change from outside and is not heard.
class IInputListener {
 public:
  virtual ~IInputListener() = default;
  virtual void keyPressed(int vk) = 0;
  virtual void keyReleased(int vk) = 0;
  virtual void charTyped(int c) = 0;
  virtual void allReleased() = 0;
  virtual void focusLost() = 0;
  virtual void joystickSet(int port, bool present) = 0;
  virtual void joyAxesSet(int port, float x, float y) = 0;
  virtual void joyButtonPressed(int port, int button) = 0;
  virtual void joyButtonReleased(int port, int button) = 0;
};

/// The state behind KeyDown, KeyHit, GetChar and the joystick queries.
class InputState {
 public:
  /// Who hears the changes from outside (not owned; null: nobody).
  void setListener(IInputListener* listener) { _listener = listener; }

  void pressKey(int vk);    ///< a key goes down: held, and one more hit counted
  void releaseKey(int vk);  ///< a key goes up
  void typeChar(int c);     ///< a typed character for GetChar
  void releaseAll();        ///< every key and button up
  /// The window lost the keyboard focus: every key and button up, and the loss kept until
  /// takeFocusLoss asks for it.
  void loseFocus();
  /// True when the focus was lost since the last call.
  bool takeFocusLoss();

  void setJoystick(int port, bool present);
  void setJoyAxes(int port, float x, float y);
  void pressJoyButton(int port, int button);
  void releaseJoyButton(int port, int button);

  bool keyDown(int vk) const;
  int keyHit(int vk);
  void flushKeys();
  int getChar();

  int joyCount() const;
  bool joyPresent(int port) const;
  float joyX(int port) const;
  float joyY(int port) const;
  bool joyDown(int button, int port) const;
  int joyHit(int button, int port);
  void flushJoy(int port);

 private:
  struct Joy {
    bool present = false;
    float x = 0, y = 0;
    std::array<bool, MAX_JOY_BUTTONS> down{};
    std::array<int, MAX_JOY_BUTTONS> hits{};
  };
  std::array<bool, 256> _down{};
  std::array<int, 256> _hits{};
  std::deque<int> _chars;
  bool _focusLost = false;
  std::array<Joy, MAX_JOYSTICKS> _joys{};
  IInputListener* _listener = nullptr;
};

/// The one input state that the game reads.
InputState& Input();
/// The state the window's events go into: Input(), unless a replay took the game's input over
/// and set another one here, whose keys only the replay itself reads.
InputState& LiveInput();
/// Sends the window's events to `state` (not owned); null: to Input() again.
void SetLiveInput(InputState* state);

bool KeyDown(int vk);
/// The presses of vk since the last call for that key; clears them.
int KeyHit(int vk);
/// Forgets every counted key press and typed character.
void FlushKeys();
/// The next typed character, or 0. Backspace and Enter arrive as 8 and 13.
int GetChar();

int JoyCount();
bool JoyPresent(int port);
float JoyX(int port);  ///< -1..1
float JoyY(int port);  ///< -1..1, positive downward
bool JoyDown(int button, int port = 0);
int JoyHit(int button, int port = 0);
/// Forgets counted button presses of one port, or of all with -1.
void FlushJoy(int port = -1);
