// The event pump fed with SDL events as the window would send them: key codes, repeats, typed
// text, modifiers, focus, the close request, and joysticks through SDL's virtual joystick.
#include "platform/input/Events.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/loop/App.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"

namespace {

// Each test starts and ends with the event and joystick subsystems fresh, the input state reset
// and no close request pending.
class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    PumpEvents();  // whatever SDL queued while starting
    // The reset comes after the pump, so nothing SDL queued while starting is left standing as a
    // held key.
    Input() = InputState{};
    ClearTerminate();
  }
  void TearDown() override {
    Input() = InputState{};
    ClearTerminate();
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK);
  }

  // Pushing only queues the event; the test sees its effect only after PumpEvents.
  static void Key(SDL_Scancode scancode, bool down, bool repeat = false, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  static void Text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  static void Push(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
};

// Both Enter keys report 13; the keypad digits start at 96 and F1 is 112.
TEST_F(EventsTest, KeysArriveAsWindowsVirtualKeyCodes) {
  struct Case {
    SDL_Scancode scancode;
    int vk;
  };
  const Case cases[] = {{SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_RETURN, 13},
                        {SDL_SCANCODE_KP_ENTER, 13}, {SDL_SCANCODE_ESCAPE, 27},
                        {SDL_SCANCODE_SPACE, 32},    {SDL_SCANCODE_LEFT, 37},
                        {SDL_SCANCODE_UP, 38},       {SDL_SCANCODE_RIGHT, 39},
                        {SDL_SCANCODE_DOWN, 40},     {SDL_SCANCODE_0, 48},
                        {SDL_SCANCODE_1, 49},        {SDL_SCANCODE_9, 57},
                        {SDL_SCANCODE_A, 65},        {SDL_SCANCODE_Z, 90},
                        {SDL_SCANCODE_DELETE, 46},   {SDL_SCANCODE_F1, 112},
                        {SDL_SCANCODE_KP_0, 96},     {SDL_SCANCODE_TAB, 9}};
  for (const Case& c : cases) {
    Key(c.scancode, true);
    PumpEvents();
    EXPECT_TRUE(KeyDown(c.vk)) << c.vk;
    Key(c.scancode, false);
    PumpEvents();
    EXPECT_FALSE(KeyDown(c.vk)) << c.vk;
    // One press and release must count as exactly one hit.
    EXPECT_EQ(KeyHit(c.vk), 1) << c.vk;
  }
}

// Repeat events are not counted as new presses: five repeats after the press still give one hit.
TEST_F(EventsTest, AHeldKeyIsOnePressHoweverLongItRepeats) {
  Key(SDL_SCANCODE_SPACE, true);
  for (int i = 0; i < 5; ++i) Key(SDL_SCANCODE_SPACE, true, true);
  PumpEvents();
  EXPECT_EQ(KeyHit(KEY_SPACE), 1);
  EXPECT_TRUE(KeyDown(KEY_SPACE));
}

// GetChar hands back whole code points in order (0xC4, 0x20AC). Backspace gives 8 for the press
// and for each repeat, Return gives 13, and Escape gives nothing. Invalid bytes and a cut-off
// sequence are dropped, and 0 means the queue is empty.
TEST_F(EventsTest, TypedTextBackspaceAndEnterArriveInOrder) {
  Text("a");
  Text("\xC3\x84\xE2\x82\xAC");  // two characters in one event, in UTF-8
  Key(SDL_SCANCODE_BACKSPACE, true);
  Key(SDL_SCANCODE_BACKSPACE, true, true);  // a held Backspace deletes on
  Key(SDL_SCANCODE_BACKSPACE, false);
  Text("\xFF" "b\xE2\x82");  // malformed bytes are skipped
  Key(SDL_SCANCODE_RETURN, true);
  Key(SDL_SCANCODE_ESCAPE, true);  // a key without a character
  PumpEvents();
  const int expected[] = {'a', 0xC4, 0x20AC, 8, 8, 'b', 13, 0};
  for (int c : expected) EXPECT_EQ(GetChar(), c);
}

TEST_F(EventsTest, AltEnterSwitchesTheDisplayAndIsNoEnterPress) {
  ASSERT_TRUE(OpenGraphics(800, 600, 0, 85, 0));  // a window
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  const auto fullScreen = [window] {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  };
  ASSERT_FALSE(GraphicsFullScreen());
  ASSERT_FALSE(fullScreen());

  // Alt+Return with either Alt toggles full screen, once per press, and puts neither an Enter hit
  // nor a character 13 into the input.
  Key(SDL_SCANCODE_RETURN, true, false, KMOD_LALT);
  Key(SDL_SCANCODE_RETURN, true, true, KMOD_LALT);  // held: one switch, not one per repeat
  Key(SDL_SCANCODE_RETURN, false);
  PumpEvents();
  EXPECT_TRUE(GraphicsFullScreen());
  EXPECT_TRUE(fullScreen());
  EXPECT_EQ(KeyHit(KEY_ENTER), 0);
  EXPECT_EQ(GetChar(), 0);

  Key(SDL_SCANCODE_RETURN, true, false, KMOD_RALT);
  Key(SDL_SCANCODE_RETURN, false);
  PumpEvents();
  // Switching back restores the window's 800 by 600 size.
  EXPECT_FALSE(GraphicsFullScreen());
  EXPECT_FALSE(fullScreen());
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  CloseGraphics();
}

TEST_F(EventsTest, EitherShiftHoldsTheCommonShiftCode) {
  Key(SDL_SCANCODE_LSHIFT, true);
  Key(SDL_SCANCODE_RSHIFT, true);
  Key(SDL_SCANCODE_LSHIFT, false);
  PumpEvents();
  // 16 stays down while either Shift is held; 160 and 161 follow the left and the right one.
  EXPECT_TRUE(KeyDown(16));
  EXPECT_FALSE(KeyDown(160));
  EXPECT_TRUE(KeyDown(161));
  Key(SDL_SCANCODE_RSHIFT, false);
  PumpEvents();
  EXPECT_FALSE(KeyDown(16));
}

TEST_F(EventsTest, LosingFocusReleasesHeldKeysAndTheFocusIsKeptUntilRegained) {
  Key(SDL_SCANCODE_UP, true);
  PumpEvents();
  ASSERT_TRUE(Input().hasFocus());
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  PumpEvents();
  EXPECT_FALSE(KeyDown(KEY_UP));  // the ship does not fly on by itself
  // The loss is kept for the game to see once (a wave in play pauses on it), and whether the
  // window has the focus for as long as it has not (a wave that begins then begins paused).
  EXPECT_TRUE(Input().takeFocusLoss());
  EXPECT_FALSE(Input().takeFocusLoss());
  PumpEvents();
  // The missing focus lasts across pumps until a focus-gained event arrives.
  EXPECT_FALSE(Input().hasFocus());
  event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  PumpEvents();
  EXPECT_TRUE(Input().hasFocus());
}

TEST_F(EventsTest, AQuitEventIsACloseRequest) {
  EXPECT_FALSE(AppTerminate());
  Push(SDL_QUIT);
  PumpEvents();
  // The close request stays set until ClearTerminate clears it.
  EXPECT_TRUE(AppTerminate());
  ClearTerminate();
  EXPECT_FALSE(AppTerminate());
}

TEST_F(EventsTest, WithoutJoystickNothingChanges) {
  OpenJoysticks();
  PumpEvents();
  EXPECT_EQ(JoyCount(), 0);
  EXPECT_FALSE(JoyPresent(0));
}

TEST_F(EventsTest, AJoystickIsOpenedReadAndForgottenWhenUnplugged) {
  // A virtual game controller with 2 axes, 8 buttons and no hats.
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 8, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  OpenJoysticks();
  PumpEvents();  // the device-added event finds it open already
  ASSERT_EQ(JoyCount(), 1);
  EXPECT_TRUE(JoyPresent(0));

  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(stick, nullptr);
  // Axis values are scaled by 32768: -32768 reads as -1 and 16384 as 0.5.
  SDL_JoystickSetVirtualAxis(stick, 0, -32768);
  SDL_JoystickSetVirtualAxis(stick, 1, 16384);
  SDL_JoystickSetVirtualButton(stick, 5, SDL_PRESSED);
  PumpEvents();
  EXPECT_FLOAT_EQ(JoyX(0), -1.0f);
  EXPECT_NEAR(JoyY(0), 0.5f, 0.001f);
  EXPECT_TRUE(JoyDown(5, 0));
  EXPECT_EQ(JoyHit(5, 0), 1);
  SDL_JoystickSetVirtualButton(stick, 5, SDL_RELEASED);
  PumpEvents();
  EXPECT_FALSE(JoyDown(5, 0));

  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
  PumpEvents();
  // After unplugging, the count drops and the vacated slot reads as a centred axis.
  EXPECT_EQ(JoyCount(), 0);
  EXPECT_EQ(JoyX(0), 0.0f);
}

}  // namespace
