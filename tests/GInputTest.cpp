#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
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
  VirtualClock clock{1000};
};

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
  EXPECT_FALSE(field->Update());
  EXPECT_EQ(field->text, "A");
  EXPECT_FALSE(field->Update());
  EXPECT_EQ(field->text, "AB");
}

TEST_F(GInputTest, CharactersAboveOneByteKeepTheirLowByte) {
  auto field = TGInput::Create(0, 0, "");
  Input().typeChar(0x141);  // a letter beyond Latin-1
  field->Update();
  EXPECT_EQ(field->text, "A");
}

TEST_F(GInputTest, ADisabledFieldTakesNoKeys) {
  auto field = TGInput::Create(0, 0, "XY");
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

}  // namespace
