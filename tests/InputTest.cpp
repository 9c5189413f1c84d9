/*
 * Checks the global input state that the platform side feeds through Input() (pressKey, typeChar,
 * setJoystick, pressJoyButton and the like) and that the game reads through KeyHit, KeyDown,
 * GetChar, JoyHit, JoyDown and the flushes. Each test begins and ends with a freshly assigned
 * InputState, so counts, held keys and queued characters never carry from one test to the next.
 * Hits are counted per key, or per button and port, and cleared by reading them, while held state
 * follows press and release on its own.
 */
#include "platform/input/Input.h"

#include <gtest/gtest.h>

namespace {

class InputTest : public ::testing::Test {
 protected:
  // Resetting here as well as in TearDown means a test never sees state another test left behind.
  void SetUp() override { Input() = InputState{}; }
  void TearDown() override { Input() = InputState{}; }

  // A tap is a press then a release: it adds one hit but leaves the key up, so Tap(KEY_SPACE, 3)
  // leaves KeyHit at 3 and KeyDown false.
  static void Tap(int vk, int times = 1) {
    for (int i = 0; i < times; ++i) {
      Input().pressKey(vk);
      Input().releaseKey(vk);
    }
  }
};

TEST_F(InputTest, KeyHitCountsPressesSinceItsLastCallThenClears) {
  Tap(KEY_SPACE, 3);
  Tap(KEY_ESCAPE);
  EXPECT_EQ(KeyHit(KEY_SPACE), 3);
  EXPECT_EQ(KeyHit(KEY_SPACE), 0);
  EXPECT_EQ(KeyHit(KEY_ESCAPE), 1);  // each key keeps its own count
  EXPECT_EQ(KeyHit(KEY_ENTER), 0);
}

TEST_F(InputTest, KeyDownFollowsTheKeyWhileHitsStayCounted) {
  Input().pressKey(KEY_LEFT);
  EXPECT_TRUE(KeyDown(KEY_LEFT));
  EXPECT_FALSE(KeyDown(KEY_RIGHT));
  Input().releaseKey(KEY_LEFT);
  EXPECT_FALSE(KeyDown(KEY_LEFT));
  EXPECT_EQ(KeyHit(KEY_LEFT), 1);
}

TEST_F(InputTest, FlushKeysForgetsPressesAndTypedCharactersButNotHeldKeys) {
  Input().pressKey(KEY_UP);
  Tap(KEY_SPACE, 2);
  Input().typeChar('A');
  FlushKeys();
  EXPECT_EQ(KeyHit(KEY_SPACE), 0);
  EXPECT_EQ(KeyHit(KEY_UP), 0);
  EXPECT_EQ(GetChar(), 0);
  EXPECT_TRUE(KeyDown(KEY_UP));  // thrust held across a screen change keeps going
  Tap(KEY_SPACE);
  EXPECT_EQ(KeyHit(KEY_SPACE), 1);  // counting goes on after a flush
}

TEST_F(InputTest, GetCharGivesTypedCharactersInOrderThenZero) {
  // Letters, a space, key codes and a code above 255 are all expected back unchanged, in typing
  // order.
  const int typed[] = {'A', 'b', ' ', KEY_BACKSPACE, 0x20AC, KEY_ENTER};
  for (int c : typed) Input().typeChar(c);
  for (int c : typed) EXPECT_EQ(GetChar(), c);
  EXPECT_EQ(GetChar(), 0);
}

TEST_F(InputTest, TypedCharactersNobodyReadsDoNotPileUp) {
  // Ten thousand unread characters must leave between 1 and 64 to read, so the queue is bounded.
  for (int i = 0; i < 10000; ++i) Input().typeChar(' ');
  int kept = 0;
  while (GetChar() != 0) ++kept;
  EXPECT_GT(kept, 0);
  EXPECT_LE(kept, 64);
}

TEST_F(InputTest, FocusLossReleasesKeysAndButtonsButKeepsTheirPresses) {
  Input().setJoystick(0, true);
  Input().pressKey(KEY_SPACE);
  Input().pressJoyButton(0, 5);
  // releaseAll drops held state only; the hits already counted stay readable.
  Input().releaseAll();
  EXPECT_FALSE(KeyDown(KEY_SPACE));
  EXPECT_FALSE(JoyDown(5, 0));
  EXPECT_EQ(KeyHit(KEY_SPACE), 1);
  EXPECT_EQ(JoyHit(5, 0), 1);
}

TEST_F(InputTest, CodesOutsideTheTableAreIgnored) {
  // -1 sits below the table and 256 just past it.
  for (int vk : {-1, 256, 100000}) {
    Input().pressKey(vk);
    EXPECT_FALSE(KeyDown(vk)) << vk;
    EXPECT_EQ(KeyHit(vk), 0) << vk;
  }
  Input().typeChar(0);
  Input().typeChar(-5);
  EXPECT_EQ(GetChar(), 0);
}

TEST_F(InputTest, WithoutJoystickEveryJoystickQueryIsQuiet) {
  EXPECT_EQ(JoyCount(), 0);
  for (int port : {-1, 0, 1, 7, 8, 255}) {
    EXPECT_FALSE(JoyPresent(port)) << port;
    EXPECT_EQ(JoyX(port), 0.0f);
    EXPECT_EQ(JoyY(port), 0.0f);
    EXPECT_FALSE(JoyDown(0, port));
    EXPECT_EQ(JoyHit(0, port), 0);
  }
  FlushJoy(-1);
  EXPECT_EQ(JoyCount(), 0);
}

TEST_F(InputTest, JoystickButtonsCountLikeKeysPerPort) {
  Input().setJoystick(0, true);
  Input().setJoystick(1, true);
  EXPECT_EQ(JoyCount(), 2);
  for (int i = 0; i < 2; ++i) {
    Input().pressJoyButton(0, 0);
    Input().releaseJoyButton(0, 0);
  }
  Input().pressJoyButton(1, 4);
  EXPECT_TRUE(JoyDown(4, 1));
  EXPECT_FALSE(JoyDown(4, 0));
  EXPECT_EQ(JoyHit(0, 0), 2);
  EXPECT_EQ(JoyHit(0, 0), 0);
  EXPECT_EQ(JoyHit(0, 1), 0);
  EXPECT_EQ(JoyHit(4, 1), 1);
  // MAX_JOY_BUTTONS is one past the last button the table holds.
  Input().pressJoyButton(0, MAX_JOY_BUTTONS);  // a button beyond the table
  EXPECT_EQ(JoyHit(MAX_JOY_BUTTONS, 0), 0);
}

TEST_F(InputTest, FlushJoyForgetsOnePortOrAll) {
  Input().setJoystick(0, true);
  Input().setJoystick(1, true);
  auto pressBoth = [] {
    Input().pressJoyButton(0, 0);
    Input().pressJoyButton(1, 0);
  };
  pressBoth();
  FlushJoy(1);
  EXPECT_EQ(JoyHit(0, 0), 1);
  EXPECT_EQ(JoyHit(0, 1), 0);
  pressBoth();
  FlushJoy(-1);
  EXPECT_EQ(JoyHit(0, 0), 0);
  EXPECT_EQ(JoyHit(0, 1), 0);
  EXPECT_TRUE(JoyDown(0, 0));  // held buttons stay held
}

TEST_F(InputTest, AxesStayWithinMinusOneToOneAndResetWhenUnplugged) {
  Input().setJoystick(2, true);
  // -3 is clamped to -1, while 0.25, already in range, passes through.
  Input().setJoyAxes(2, -3.0f, 0.25f);
  EXPECT_EQ(JoyX(2), -1.0f);
  EXPECT_EQ(JoyY(2), 0.25f);
  Input().pressJoyButton(2, 6);
  Input().setJoystick(2, false);
  EXPECT_EQ(JoyCount(), 0);
  EXPECT_EQ(JoyX(2), 0.0f);
  EXPECT_FALSE(JoyDown(6, 2));
}

}  // namespace
