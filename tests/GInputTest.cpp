/*
 * Tests the name field TGInput, which takes typed characters, pad buttons and raw joystick moves
 * one Update at a time and signals through Update's return when the entry ends. The fixture swaps
 * in a VirtualClock, so cursor blinking and held-stick repeats follow calls to advance rather than
 * real time. It also empties the input queue and selects the Null graphics backend, and TearDown
 * undoes all three. PadNameTest plugs in a pad on port 0 and a raw joystick on port 1 and plays
 * each move as a press, one frame, a release and one frame. The field's text, cursor, size and
 * padLetter are read directly after each step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "screens/GInput.h"

namespace {

class GInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClock(&clock);
    Input().flushKeys();
    SetGraphicsBackend(GraphicsBackend::Null);
  }
  void TearDown() override {
    SetGraphicsBackend(GraphicsBackend::GL);
    Input().flushKeys();
    SetClock(nullptr);
  }
  // Starts at 1000 ms; the tests move it on by hand.
  VirtualClock clock{1000};
};

// The character codes for Backspace and Enter as typeChar queues them.
constexpr char BS = 8;
constexpr char ENTER = 13;

// Types the characters one Update each, as long as the field takes them, and reports what it
// ends with.
TEST_F(GInputTest, TypedCharactersMakeTheName) {
  struct Case {
    const char* what;
    std::string typed;
    std::string text;
    bool finished;
  };
  // The field holds three places. Enter pads the text with underscores up to three, characters
  // past three are ignored, and a full stop deletes only while fewer than three are in: "AB."
  // leaves "A", but "ABC." stays "ABC".
  const std::vector<Case> cases = {
      {"two letters and Enter are filled up with _", std::string("AB") + ENTER, "AB_", true},
      {"Enter on an empty field", std::string(1, ENTER), "___", true},
      {"one letter and Enter", std::string("Q") + ENTER, "Q__", true},
      {"three letters and Enter", std::string("ABC") + ENTER, "ABC", true},
      {"Space is entered as _", "A B", "A_B", false},
      {"further characters are ignored when full", "ABCDE", "ABC", false},
      {"a full stop deletes while the name is short", "AB.", "A", false},
      {"a full stop does not delete when full", "ABC.", "ABC", false},
      {"Backspace deletes when full", std::string("ABC") + BS, "AB", false},
      {"Backspace on an empty field", std::string(1, BS), "", false},
      {"digits and signs are taken as they come", "7#z", "7#z", false},
      {"Enter ends the entry at once", std::string("A") + ENTER + "B", "A__", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Input().flushKeys();
    auto field = TGInput::Create(-140, 5, "");
    // Every character is queued first. The loop then takes one per Update and stops at the first
    // Update that returns true, so anything after Enter stays unread.
    for (unsigned char ch : c.typed) Input().typeChar(ch);
    bool finished = false;
    for (std::size_t i = 0; i < c.typed.size() && !finished; ++i) finished = field->Update();
    EXPECT_EQ(field->text, c.text);
    EXPECT_EQ(finished, c.finished);
  }
}

TEST_F(GInputTest, TakesOneCharacterPerUpdate) {
  auto field = TGInput::Create(0, 0, "");
  Input().typeChar('A');
  Input().typeChar('B');
  // Two queued characters need two Updates; the first takes only A.
  EXPECT_FALSE(field->Update());
  EXPECT_EQ(field->text, "A");
  EXPECT_FALSE(field->Update());
  EXPECT_EQ(field->text, "AB");
}

TEST_F(GInputTest, CharactersAboveOneByteKeepTheirLowByte) {
  auto field = TGInput::Create(0, 0, "");
  // 0x141 has the low byte 0x41, which is 'A'.
  Input().typeChar(0x141);  // a letter beyond Latin-1
  field->Update();
  EXPECT_EQ(field->text, "A");
}

TEST_F(GInputTest, ADisabledFieldTakesNoKeys) {
  auto field = TGInput::Create(0, 0, "XY");
  // A disabled field neither ends nor changes its text, and it leaves Enter in the queue for
  // GetChar to read.
  field->enabled = false;
  Input().typeChar(ENTER);
  EXPECT_FALSE(field->Update());
  EXPECT_EQ(field->text, "XY");
  EXPECT_EQ(GetChar(), ENTER);
}

TEST_F(GInputTest, CursorSitsUnderTheNextPlaceAndBlinksEvery400Ms) {
  auto field = TGInput::Create(0, 0, "");
  struct Step {
    const char* typed;
    double advanceMs;
    int width;
    bool cursor;
  };
  // Width is 17 per place: 17 when empty, 34 after one character, 51 after two, and still 51 when
  // full, since the cursor then stays under the third place. The cursor toggles once 400 ms have
  // passed since its last toggle: 401 turns it on, after 100 more it is still on, 301 more make
  // 401 and it goes off, and 401 more turn it on again.
  const Step steps[] = {
      {"", 0, 17, false},     // no blink before 400 ms have passed
      {"A", 401, 34, true},   // under the second place
      {"B", 100, 51, true},
      {"C", 301, 51, false},  // full: under the third character
      {"", 401, 51, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.typed);
    clock.advance(s.advanceMs);
    for (const char* p = s.typed; *p; ++p) Input().typeChar(*p);
    field->Update();
    EXPECT_EQ(field->Width, s.width);
    EXPECT_EQ(field->Height, 10);
    EXPECT_EQ(field->cursor, s.cursor);
  }
}

// A name entered with a pad or a raw joystick. Every move is made as the table's screen makes
// it: the button or stick goes, two Updates (the screen draws the field twice a frame), it comes
// back, two Updates.
class PadNameTest : public GInputTest {
 protected:
  // The two joystick ports: the pad and the raw joystick.
  static constexpr int PAD = 0;
  static constexpr int RAW = 1;

  void SetUp() override {
    GInputTest::SetUp();
    // Both ports are plugged in and differ only in the third argument; the moves below press
    // PadButtons on port 0 and raw buttons and axes on port 1.
    Input().setJoystick(PAD, true, true);
    Input().setJoystick(RAW, true, false);
  }
  void TearDown() override {
    // Unplugs every port, so no joystick carries over into the next test.
    for (int port = 0; port < MAX_JOYSTICKS; ++port) Input().setJoystick(port, false);
    GInputTest::TearDown();
  }

  // Two Updates as one frame of the screen; true when the entry ended.
  bool frame(TGInput& field) {
    bool ended = field.Update();
    // The second Update is skipped once the first ends the entry, so nothing is read after the
    // end.
    if (!ended) ended = field.Update();
    // One frame at 85 per second, about 11.8 ms, so held-stick timings are counted in frames: 28
    // frames are about 329 ms.
    clock.advance(1000.0 / 85.0);
    return ended;
  }

  // One move by its letter: u d l r the pad's d-pad, U D L R the raw joystick's stick, a b s
  // the pad's A, B and Start, f t the raw joystick's fire and first button, anything else
  // typed on the keyboard. True when the entry ended.
  bool move(TGInput& field, char m) {
    const auto button = [&](PadButton b, bool down) {
      if (down) {
        Input().pressPadButton(PAD, b);
      } else {
        Input().releasePadButton(PAD, b);
      }
    };
    const auto raw = [&](int b, bool down) {
      if (down) {
        Input().pressJoyButton(RAW, b);
      } else {
        Input().releaseJoyButton(RAW, b);
      }
    };
    // Holds the press-or-release action for the move, so one switch serves both halves of it.
    std::function<void(bool)> act;
    switch (m) {
      case 'u': act = [&](bool down) { button(PadButton::DpadUp, down); }; break;
      case 'd': act = [&](bool down) { button(PadButton::DpadDown, down); }; break;
      case 'l': act = [&](bool down) { button(PadButton::DpadLeft, down); }; break;
      case 'r': act = [&](bool down) { button(PadButton::DpadRight, down); }; break;
      case 'a': act = [&](bool down) { button(PadButton::South, down); }; break;
      case 'b': act = [&](bool down) { button(PadButton::East, down); }; break;
      case 's': act = [&](bool down) { button(PadButton::Start, down); }; break;
      // The stick's y axis: -1 is up, 1 is down and 0 is centred; L and R use x the same way.
      case 'U': act = [&](bool down) { Input().setJoyAxes(RAW, 0, down ? -1.0f : 0); }; break;
      case 'D': act = [&](bool down) { Input().setJoyAxes(RAW, 0, down ? 1.0f : 0); }; break;
      case 'L': act = [&](bool down) { Input().setJoyAxes(RAW, down ? -1.0f : 0, 0); }; break;
      case 'R': act = [&](bool down) { Input().setJoyAxes(RAW, down ? 1.0f : 0, 0); }; break;
      case 'f': act = [&](bool down) { raw(5, down); }; break;
      case 't': act = [&](bool down) { raw(0, down); }; break;
      default:
        // A keyboard character has no release, so it takes a single frame.
        Input().typeChar(m);
        return frame(field);
    }
    act(true);
    // If the press already ended the entry, no release is sent.
    if (frame(field)) return true;
    act(false);
    return frame(field);
  }
};

TEST_F(PadNameTest, UpDownTurnTheLetterTakeItGoBackAndStartEnds) {
  struct Case {
    const char* what;
    const char* moves;
    std::string text;  // what the field holds afterwards
    bool ended;
  };
  // "uua": two ups turn A into C, and A takes it. Letters wrap: down from A gives _, down again
  // gives 9, and up from _ gives A again. In "uauuabus", B takes back the C, up turns it to D, and
  // Start ends with BD_.
  const std::vector<Case> cases = {
      {"up turns to the next letter, A takes it", "uua", "C", false},
      {"down from A turns to the last of them", "da", "_", false},
      {"down from A twice", "dda", "9", false},
      {"up past the last turns to A again", "dua", "A", false},
      {"right takes as A does", "uur", "C", false},
      {"every place starts again at A", "uauua", "BC", false},
      {"Start takes the letter shown and ends", "uuus", "D__", true},
      {"Start at once stores the A that is shown", "s", "A__", true},
      {"three letters taken, then Start", "uauauas", "BBB", true},
      {"a full name turns and takes nothing more", "uauauauuaas", "BBB", true},
      {"B takes the last letter back to be turned again", "uauaba", "BB", false},
      {"B brings back its letter, which up turns on", "uauuabus", "BD_", true},
      {"left goes back as B does", "uauualds", "BB_", true},
      {"going back past the start takes nothing", "bblus", "B__", true},
      {"the raw joystick: its stick turns and goes back, right and fire take", "UURDfLUUfUft",
       "CBB", true},
      {"the keyboard's typing hides the letter: Start keeps what was typed", "XYs", "XY_", true},
      {"the pad after the keyboard shows its letter again", "Xuus", "XC_", true},
      {"Enter still ends as it did, without the pad's letter", "uua\r", "C__", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto field = TGInput::Create(0, 0, "");
    // showsPadLetter depends on a joystick being plugged in when the field is created; the last
    // test checks the opposite case.
    EXPECT_TRUE(field->showsPadLetter()) << "a joystick is plugged in";
    bool ended = false;
    for (const char* m = c.moves; *m && !ended; ++m) ended = move(*field, *m);
    EXPECT_EQ(field->text, c.text);
    EXPECT_EQ(ended, c.ended);
  }
}

TEST_F(PadNameTest, AHeldStickTurnsOnByItselfButNotAtOnce) {
  auto field = TGInput::Create(0, 0, "");
  // The stick is held up from the start and never let go until below.
  Input().setJoyAxes(RAW, 0, -1);
  // A third of a second: the push turned once.
  for (int i = 0; i < 28; ++i) frame(*field);
  // 28 frames, about 329 ms, stay under the 400 ms before repeats begin, so only the first push
  // turned.
  EXPECT_EQ(field->padLetter, 'B');
  // Held on to a second and a half: it turns every 150 ms or so after the first 400.
  for (int i = 28; i < 128; ++i) frame(*field);
  // About 1100 ms of repeats at roughly 150 ms each add some seven turns to the first one; the
  // bounds allow for how the frames fall.
  const int turns = field->padLetter - 'A';
  EXPECT_GE(turns, 7);
  EXPECT_LE(turns, 10);
  Input().setJoyAxes(RAW, 0, 0);
  frame(*field);
  for (int i = 0; i < 85; ++i) frame(*field);
  EXPECT_EQ(field->padLetter - 'A', turns) << "let go, it stays";
}

TEST_F(PadNameTest, AStickStillHeldFromPlayTurnsNothingUntilLetGo) {
  // The stick is already held down when the field is created, as if carried over from play.
  Input().setJoyAxes(RAW, 0, 1);
  auto field = TGInput::Create(0, 0, "");
  for (int i = 0; i < 85; ++i) frame(*field);
  EXPECT_EQ(field->padLetter, 'A');
  // Once the stick has been centred for a frame, a new push turns at once.
  Input().setJoyAxes(RAW, 0, 0);
  frame(*field);
  Input().setJoyAxes(RAW, 0, -1);
  frame(*field);
  EXPECT_EQ(field->padLetter, 'B');
}

TEST_F(PadNameTest, WithoutAJoystickTheFieldShowsNoLetterOfItsOwn) {
  // Unplugs both ports before Create.
  for (int port = 0; port < MAX_JOYSTICKS; ++port) Input().setJoystick(port, false);
  auto field = TGInput::Create(0, 0, "");
  EXPECT_FALSE(field->showsPadLetter());
  Input().typeChar(ENTER);
  // Without a joystick, Enter still pads an empty field to three underscores.
  EXPECT_TRUE(field->Update());
  EXPECT_EQ(field->text, "___");
}

}  // namespace
