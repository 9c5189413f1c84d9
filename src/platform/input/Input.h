// Keyboard and joysticks as the game reads them. Key codes are Windows virtual-key codes
// (8 Backspace, 13 Enter, 27 Escape, 32 Space, 37..40 Left/Up/Right/Down, 48..57 digits,
// 65..90 letters). A joystick is either a pad whose layout SDL knows (a game controller, read
// by the place of its buttons) or a raw one, read by button number; the game asks for actions
// (thrust, fire, start...), and one table turns each device's keys and buttons into them. The
// window's events feed one InputState; tests feed it themselves.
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

/// What the player does, whatever the device. Turning is not among them: the keyboard turns
/// with Left and Right, a joystick points its stick (or a pad's d-pad) where the ship should head.
/// Erase takes the last letter of a name back (a pad's B; a raw joystick has none).
enum class Action { Thrust, Reverse, Fire, Start, Back, Erase };

/// The keyboard, where a device is asked for; the joysticks are their ports 0 and up.
constexpr int KEYBOARD = -1;

/// The buttons of a game controller by their place on the pad, in SDL's order; the two
/// triggers follow as buttons of their own.
enum class PadButton {
  South, East, West, North, Back, Guide, Start, LeftStick, RightStick, LeftShoulder,
  RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight, Misc, Paddle1, Paddle2, Paddle3,
  Paddle4, Touchpad, LeftTrigger, RightTrigger, Count
};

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
  virtual void focusGained() = 0;
  virtual void joystickSet(int port, bool present, bool controller) = 0;
  virtual void joyAxesSet(int port, float x, float y) = 0;
  virtual void joyButtonPressed(int port, int button) = 0;
  virtual void joyButtonReleased(int port, int button) = 0;
  virtual void padButtonPressed(int port, PadButton button) = 0;
  virtual void padButtonReleased(int port, PadButton button) = 0;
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
  /// The window has the keyboard focus again.
  void gainFocus();
  /// True when the focus was lost since the last call.
  bool takeFocusLoss();
  /// Whether the window has the keyboard focus: true until it is first lost, so that a window
  /// that never hears of its focus (no window manager) plays as one that has it.
  bool hasFocus() const { return _hasFocus; }

  /// A joystick plugged in (a game controller when `controller`) or pulled out; either way
  /// the port starts again with nothing held or counted.
  void setJoystick(int port, bool present, bool controller = false);
  /// The stick of a raw joystick, or the left stick of a game controller.
  void setJoyAxes(int port, float x, float y);
  /// One axis of that stick: x, or y when `vertical` (positive downward).
  void setJoyAxis(int port, bool vertical, float value);
  void pressJoyButton(int port, int button);
  void releaseJoyButton(int port, int button);
  void pressPadButton(int port, PadButton button);
  void releasePadButton(int port, PadButton button);

  bool keyDown(int vk) const;
  int keyHit(int vk);
  void flushKeys();
  int getChar();

  int joyCount() const;
  bool joyPresent(int port) const;
  bool joyIsController(int port) const;
  /// Where the stick points; on a game controller a held d-pad points instead.
  float joyX(int port) const;
  float joyY(int port) const;
  bool joyDown(int button, int port) const;
  int joyHit(int button, int port);
  bool padDown(PadButton button, int port) const;
  /// The presses of a pad's button since it was last asked; clears them.
  int padHit(PadButton button, int port);
  void flushJoy(int port);

  /// The action held on a device (KEYBOARD or a port).
  bool actionDown(Action action, int device) const;
  /// The presses of the action on a device since it was last asked; clears them.
  int actionHit(Action action, int device);

 private:
  /// Every key, button and pad button up; what was counted stays counted.
  void letGoOfEverything();
  /// Where a held d-pad points (-1..1 each way); false when none of its buttons is held.
  bool dpadPoint(int port, float& x, float& y) const;

  static constexpr int PAD_BUTTONS = static_cast<int>(PadButton::Count);
  struct Joy {
    bool present = false;
    bool controller = false;
    float x = 0, y = 0;
    std::array<bool, MAX_JOY_BUTTONS> down{};
    std::array<int, MAX_JOY_BUTTONS> hits{};
    std::array<bool, PAD_BUTTONS> padDown{};
    std::array<int, PAD_BUTTONS> padHits{};
  };
  std::array<bool, 256> _down{};
  std::array<int, 256> _hits{};
  std::deque<int> _chars;
  bool _focusLost = false;
  bool _hasFocus = true;
  std::array<Joy, MAX_JOYSTICKS> _joys{};
  IInputListener* _listener = nullptr;
};

/// The one input state that the game reads.
InputState& Input();
/// The state the window's events go into: Input(), unless a replay took the game's input over
/// and set another one here, whose keys only the viewer's controls read (the replay's own
/// keys and the volume keys).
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
/// The presses of a game controller's button by its place since the last call; clears them.
int PadHit(PadButton button, int port);
/// Forgets counted button presses of one port, or of all with -1.
void FlushJoy(int port = -1);

bool ActionDown(Action action, int device);
int ActionHit(Action action, int device);
/// The presses of Back on every device at once (Escape, a pad's Back): each state takes them as
/// it takes Escape.
int BackHit();
