#include "platform/input/Events.h"

#include <SDL.h>

#include <cstdio>
#include <map>
#include <string_view>
#include <utility>

#include "platform/loop/App.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsState.h"
#include "platform/input/Input.h"
#include "platform/input/InputRemap.h"
#include "platform/sound/Sound.h"

namespace {

// Windows virtual-key codes of the keys that have one, by SDL scancode (a key's place on the
// keyboard, whatever its label). Zero: the key has no code and is not reported.
struct KeyCodeTable {
  int vk[SDL_NUM_SCANCODES] = {};

  constexpr KeyCodeTable() {
    for (int i = 0; i < 26; ++i) vk[SDL_SCANCODE_A + i] = 'A' + i;
    for (int i = 0; i < 9; ++i) vk[SDL_SCANCODE_1 + i] = '1' + i;
    vk[SDL_SCANCODE_0] = '0';
    for (int i = 0; i < 12; ++i) vk[SDL_SCANCODE_F1 + i] = 112 + i;  // F1..F12
    for (int i = 0; i < 9; ++i) vk[SDL_SCANCODE_KP_1 + i] = 97 + i;  // numeric pad 1..9
    vk[SDL_SCANCODE_KP_0] = 96;
    vk[SDL_SCANCODE_BACKSPACE] = KEY_BACKSPACE;
    vk[SDL_SCANCODE_TAB] = 9;
    vk[SDL_SCANCODE_RETURN] = KEY_ENTER;
    vk[SDL_SCANCODE_KP_ENTER] = KEY_ENTER;
    vk[SDL_SCANCODE_PAUSE] = 19;
    vk[SDL_SCANCODE_CAPSLOCK] = 20;
    vk[SDL_SCANCODE_ESCAPE] = KEY_ESCAPE;
    vk[SDL_SCANCODE_SPACE] = KEY_SPACE;
    vk[SDL_SCANCODE_PAGEUP] = 33;
    vk[SDL_SCANCODE_PAGEDOWN] = 34;
    vk[SDL_SCANCODE_END] = 35;
    vk[SDL_SCANCODE_HOME] = 36;
    vk[SDL_SCANCODE_LEFT] = KEY_LEFT;
    vk[SDL_SCANCODE_UP] = KEY_UP;
    vk[SDL_SCANCODE_RIGHT] = KEY_RIGHT;
    vk[SDL_SCANCODE_DOWN] = KEY_DOWN;
    vk[SDL_SCANCODE_PRINTSCREEN] = 44;
    vk[SDL_SCANCODE_INSERT] = 45;
    vk[SDL_SCANCODE_DELETE] = 46;
    vk[SDL_SCANCODE_LGUI] = 91;
    vk[SDL_SCANCODE_RGUI] = 92;
    vk[SDL_SCANCODE_APPLICATION] = 93;
    vk[SDL_SCANCODE_KP_MULTIPLY] = 106;
    vk[SDL_SCANCODE_KP_PLUS] = 107;
    vk[SDL_SCANCODE_KP_MINUS] = 109;
    vk[SDL_SCANCODE_KP_PERIOD] = 110;
    vk[SDL_SCANCODE_KP_DIVIDE] = 111;
    vk[SDL_SCANCODE_NUMLOCKCLEAR] = 144;
    vk[SDL_SCANCODE_SCROLLLOCK] = 145;
    vk[SDL_SCANCODE_LSHIFT] = 160;
    vk[SDL_SCANCODE_RSHIFT] = 161;
    vk[SDL_SCANCODE_LCTRL] = 162;
    vk[SDL_SCANCODE_RCTRL] = 163;
    vk[SDL_SCANCODE_LALT] = 164;
    vk[SDL_SCANCODE_RALT] = 165;
    vk[SDL_SCANCODE_SEMICOLON] = 186;
    vk[SDL_SCANCODE_EQUALS] = 187;
    vk[SDL_SCANCODE_COMMA] = 188;
    vk[SDL_SCANCODE_MINUS] = 189;
    vk[SDL_SCANCODE_PERIOD] = 190;
    vk[SDL_SCANCODE_SLASH] = 191;
    vk[SDL_SCANCODE_GRAVE] = 192;
    vk[SDL_SCANCODE_LEFTBRACKET] = 219;
    vk[SDL_SCANCODE_BACKSLASH] = 220;
    vk[SDL_SCANCODE_RIGHTBRACKET] = 221;
    vk[SDL_SCANCODE_APOSTROPHE] = 222;
  }
};

constexpr KeyCodeTable kKeyCodes;

// The left and right modifier keys also hold the code of both (Shift 16, Ctrl 17, Alt 18),
// which stays down while either of them is.
int CombinedModifier(int vk, int& other) {
  switch (vk) {
    case 160: other = 161; return 16;
    case 161: other = 160; return 16;
    case 162: other = 163; return 17;
    case 163: other = 162; return 17;
    case 164: other = 165; return 18;
    case 165: other = 164; return 18;
    default: return 0;
  }
}

void KeyEvent(const SDL_KeyboardEvent& key, bool down) {
  const int scancode = static_cast<int>(key.keysym.scancode);
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return;
  const int vk = kKeyCodes.vk[scancode];
  if (vk == 0) return;
  InputState& input = LiveInput();

  if (down && vk == KEY_ENTER && (key.keysym.mod & KMOD_ALT)) {
    if (!key.repeat) ToggleFullScreen();
    return;
  }
  // Text input reports printable characters only; name entry also needs these two, and
  // takes them again while the key repeats, as a text field does.
  if (down && (vk == KEY_BACKSPACE || vk == KEY_ENTER)) input.typeChar(vk);

  if (key.repeat) return;  // a held key is one press
  int other = 0;
  const int combined = CombinedModifier(vk, other);
  // The player's chosen keys become the game's own; a replay's viewer keeps the keys as they
  // are (they drive the replay, not the game).
  const bool remapped = &input == &Input();
  if (down) {
    const int as = remapped ? Remap().keyPressed(vk) : vk;
    if (as != InputRemap::DROPPED) input.pressKey(as);
    if (combined != 0) input.pressKey(combined);
  } else {
    const int as = remapped ? Remap().keyReleased(vk) : vk;
    if (as != InputRemap::DROPPED) input.releaseKey(as);
    if (combined != 0 && !input.keyDown(other)) input.releaseKey(combined);
  }
}

// Typed text arrives as UTF-8; each decoded code point is one character. Malformed bytes are
// skipped.
void TextEvent(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    int codePoint = 0;
    if (lead < 0x80) {
      length = 1;
      codePoint = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      codePoint = lead & 0x07;
    } else {
      ++i;
      continue;
    }
    bool valid = i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (!valid) {
      ++i;
      continue;
    }
    LiveInput().typeChar(codePoint);
    i += length;
  }
}

// The game's pad buttons are SDL's game controller buttons, in the same order.
static_assert(static_cast<int>(PadButton::South) == SDL_CONTROLLER_BUTTON_A);
static_assert(static_cast<int>(PadButton::Start) == SDL_CONTROLLER_BUTTON_START);
static_assert(static_cast<int>(PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(static_cast<int>(PadButton::LeftTrigger) == SDL_CONTROLLER_BUTTON_MAX);

// The open joysticks by SDL instance id, each on the port it was given; a pad whose layout SDL
// knows is open as a game controller as well.
struct OpenJoystick {
  SDL_Joystick* joystick;
  SDL_GameController* controller;
  int port;
};
std::map<SDL_JoystickID, OpenJoystick>& Joysticks() {
  static std::map<SDL_JoystickID, OpenJoystick> joysticks;
  return joysticks;
}

const OpenJoystick* Find(SDL_JoystickID id) {
  auto it = Joysticks().find(id);
  return it == Joysticks().end() ? nullptr : &it->second;
}

int PortOf(SDL_JoystickID id) {
  const OpenJoystick* open = Find(id);
  return open ? open->port : -1;
}
// The port of a joystick read raw, or of a game controller (-1 for any other).
int RawPortOf(SDL_JoystickID id) {
  const OpenJoystick* open = Find(id);
  return open && !open->controller ? open->port : -1;
}
int ControllerPortOf(SDL_JoystickID id) {
  const OpenJoystick* open = Find(id);
  return open && open->controller ? open->port : -1;
}

void Close(const OpenJoystick& open) {
  if (open.controller) {
    SDL_GameControllerClose(open.controller);
  } else {
    SDL_JoystickClose(open.joystick);
  }
}

// A device plugged in, at start-up or while the game runs. SDL reports a game controller twice
// (as a joystick, then as a controller), and a joystick that a new mapping made a controller as
// a controller only: that one is opened again as a controller, on the port it had.
void AddJoystick(int deviceIndex) {
  const bool controller = SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_IsGameController(deviceIndex);
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  int port = 0;
  if (const OpenJoystick* open = Find(id)) {
    if (open->controller || !controller) return;  // already open as it should be
    port = open->port;
    Close(*open);
    Joysticks().erase(id);
  } else {
    while (port < MAX_JOYSTICKS && LiveInput().joyPresent(port)) ++port;
    if (port == MAX_JOYSTICKS) return;
  }
  SDL_GameController* pad = controller ? SDL_GameControllerOpen(deviceIndex) : nullptr;
  SDL_Joystick* joystick = pad ? SDL_GameControllerGetJoystick(pad) : SDL_JoystickOpen(deviceIndex);
  if (!joystick) {
    std::fprintf(stderr, "Joystick %d cannot be opened: %s\n", deviceIndex, SDL_GetError());
    LiveInput().setJoystick(port, false);
    return;
  }
  Joysticks()[SDL_JoystickInstanceID(joystick)] = OpenJoystick{joystick, pad, port};
  LiveInput().setJoystick(port, true, pad != nullptr);
}

void RemoveJoystick(SDL_JoystickID id) {
  auto it = Joysticks().find(id);
  if (it == Joysticks().end()) return;  // the second report of a game controller
  LiveInput().setJoystick(it->second.port, false);
  Remap().letGoOfPort(it->second.port);
  Close(it->second);
  Joysticks().erase(it);
}

float AxisValue(Sint16 value) { return value < 0 ? value / 32768.0f : value / 32767.0f; }

void StickAxis(int port, bool vertical, Sint16 value) {
  LiveInput().setJoyAxis(port, vertical, AxisValue(value));
}

void JoyAxisEvent(const SDL_JoyAxisEvent& axis) {
  const int port = RawPortOf(axis.which);
  if (port >= 0 && axis.axis <= 1) StickAxis(port, axis.axis == 1, axis.value);
}

// A game controller's buttons are kept by number too, though the game reads them by place;
// its axes are not: the mapping says which of them is the left stick.
void JoyButtonEvent(const SDL_JoyButtonEvent& button, bool down) {
  const int port = PortOf(button.which);
  if (port < 0) return;
  if (down) {
    LiveInput().pressJoyButton(port, button.button);
  } else {
    LiveInput().releaseJoyButton(port, button.button);
  }
}

void PadButtonEvent(int port, PadButton button, bool down) {
  InputState& input = LiveInput();
  const bool remapped = &input == &Input();
  const int as = !remapped ? static_cast<int>(button)
                 : down    ? Remap().padPressed(port, button)
                           : Remap().padReleased(port, button);
  if (as == InputRemap::DROPPED) return;
  if (down) {
    input.pressPadButton(port, static_cast<PadButton>(as));
  } else {
    input.releasePadButton(port, static_cast<PadButton>(as));
  }
}

// A trigger is a button to the game: pressed past half way, let go below a quarter, so that a
// finger resting near the middle does not make it chatter.
void TriggerAxis(int port, PadButton trigger, Sint16 value) {
  // Held as the player holds it: the game may hear it as another button, or not at all.
  const bool held = &LiveInput() == &Input() ? Remap().padHeld(port, trigger)
                                             : LiveInput().padDown(trigger, port);
  if (!held && value > 32767 / 2) PadButtonEvent(port, trigger, true);
  if (held && value < 32767 / 4) PadButtonEvent(port, trigger, false);
}

void ControllerAxisEvent(const SDL_ControllerAxisEvent& axis) {
  const int port = ControllerPortOf(axis.which);
  if (port < 0) return;
  switch (axis.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: StickAxis(port, false, axis.value); break;
    case SDL_CONTROLLER_AXIS_LEFTY: StickAxis(port, true, axis.value); break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: TriggerAxis(port, PadButton::LeftTrigger, axis.value); break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: TriggerAxis(port, PadButton::RightTrigger, axis.value); break;
    default: break;
  }
}

void ControllerButtonEvent(const SDL_ControllerButtonEvent& button, bool down) {
  const int port = ControllerPortOf(button.which);
  if (port >= 0 && button.button < SDL_CONTROLLER_BUTTON_MAX) {
    PadButtonEvent(port, static_cast<PadButton>(button.button), down);
  }
}

std::function<void()>& AfterPump() {
  static std::function<void()> afterPump;
  return afterPump;
}

}  // namespace

void SetAfterPump(std::function<void()> afterPump) { AfterPump() = std::move(afterPump); }

void PumpEvents() {
  if (SDL_WasInit(SDL_INIT_VIDEO) && !SDL_IsTextInputActive()) SDL_StartTextInput();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        RequestTerminate();
        break;
      case SDL_KEYDOWN:
        KeyEvent(event.key, true);
        break;
      case SDL_KEYUP:
        KeyEvent(event.key, false);
        break;
      case SDL_TEXTINPUT:
        TextEvent(event.text.text);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          LiveInput().loseFocus();
          Remap().letGo();
        }
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) LiveInput().gainFocus();
        // The present reads the window's size anew each frame; the size is noted to be
        // remembered.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          gfx::WindowResized(event.window.data1, event.window.data2);
        }
        break;
      case SDL_JOYDEVICEADDED:
        AddJoystick(event.jdevice.which);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        AddJoystick(event.cdevice.which);
        break;
      case SDL_JOYDEVICEREMOVED:
        RemoveJoystick(event.jdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        RemoveJoystick(event.cdevice.which);
        break;
      case SDL_CONTROLLERAXISMOTION:
        ControllerAxisEvent(event.caxis);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        ControllerButtonEvent(event.cbutton, true);
        break;
      case SDL_CONTROLLERBUTTONUP:
        ControllerButtonEvent(event.cbutton, false);
        break;
      case SDL_JOYAXISMOTION:
        JoyAxisEvent(event.jaxis);
        break;
      case SDL_JOYBUTTONDOWN:
        JoyButtonEvent(event.jbutton, true);
        break;
      case SDL_JOYBUTTONUP:
        JoyButtonEvent(event.jbutton, false);
        break;
      // SDL reports the removal only of a device that is open, and the game opens one output.
      case SDL_AUDIODEVICEREMOVED:
        if (!event.adevice.iscapture) AudioDeviceLost();
        break;
      case SDL_AUDIODEVICEADDED:
        if (!event.adevice.iscapture) AudioDeviceAdded();
        break;
      default:
        break;
    }
  }
  if (AfterPump()) AfterPump()();
}

void OpenJoysticks() {
  // The controller subsystem reads SDL_GAMECONTROLLERCONFIG beside SDL's own mapping database.
  // Without it, joysticks still work raw.
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "No game controller support: %s\n", SDL_GetError());
  }
  if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    std::fprintf(stderr, "No joystick support: %s\n", SDL_GetError());
    return;
  }
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) AddJoystick(i);
}
