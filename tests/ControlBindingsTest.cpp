// The keys and pad buttons the player chooses: binding with the swap and the refusals, the
// names the settings file uses, what the window's keys become in a wave, and the bindings in
// the settings file (read, damaged, written back).
#include "controls/ControlBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PlayerSettings.h"
#include "platform/input/InputRemap.h"

namespace {

constexpr int KEY_A = 'A';
constexpr int KEY_W = 'W';

// Builds bindings by writing each listed control's key straight into a default set, without going
// through BindKey, so nothing is swapped or refused on the way.
ControlBindings Keys(std::initializer_list<std::pair<KeyControl, int>> changes) {
  ControlBindings b;
  for (const auto& [control, vk] : changes) b.key(control) = vk;
  return b;
}

// Every case starts from the defaults, where fire is Space and thrust is Up, as the swap case
// shows; an empty `after` means the bindings must come out unchanged.
TEST(ControlBindingsTest, BindingAKeyBindsSwapsOrRefuses) {
  using R = BindOutcome::Result;
  struct Case {
    const char* what;
    KeyControl control;
    int vk;
    R result;
    ControlBindings after;
    std::string message;
  };
  // The function keys bracket the refused range: 115 (F4) and 121 (F10) bind, while 116 (F5) and
  // 120 (F9) are refused; 19 is the Pause key, and 255 is a code with no key.
  const Case cases[] = {
      {"a free key", KeyControl::Fire, KEY_A, R::Bound, Keys({{KeyControl::Fire, KEY_A}}),
       "fire is now A"},
      {"its own key again", KeyControl::Fire, KEY_SPACE, R::Bound, {}, "fire is now Space"},
      {"another control's key: the two swap", KeyControl::Fire, KEY_UP, R::Swapped,
       Keys({{KeyControl::Fire, KEY_UP}, {KeyControl::Thrust, KEY_SPACE}}),
       "fire and thrust swapped"},
      {"Escape", KeyControl::Fire, KEY_ESCAPE, R::Refused, {}, "Escape is kept for leaving"},
      {"F5", KeyControl::Thrust, 116, R::Refused, {}, "F5 to F9 are kept for the sound"},
      {"F9", KeyControl::Thrust, 120, R::Refused, {}, "F5 to F9 are kept for the sound"},
      {"F4 is free", KeyControl::Thrust, 115, R::Bound, Keys({{KeyControl::Thrust, 115}}),
       "thrust is now F4"},
      {"F10 is free", KeyControl::Thrust, 121, R::Bound, Keys({{KeyControl::Thrust, 121}}),
       "thrust is now F10"},
      {"Enter (Alt+Enter, menus, names)", KeyControl::Pause, KEY_ENTER, R::Refused, {},
       "Enter is kept for menus and names"},
      {"Backspace", KeyControl::Pause, KEY_BACKSPACE, R::Refused, {},
       "Backspace is kept for names"},
      {"the Pause key", KeyControl::Fire, 19, R::Refused, {}, "the Pause key always pauses"},
      {"a code no key gives", KeyControl::Fire, 255, R::Refused, {},
       "that key cannot be used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh set each time, so an earlier case's binding or swap cannot leak into the next.
    ControlBindings bindings;
    const BindOutcome outcome = BindKey(bindings, c.control, c.vk);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(bindings, c.after);
    // Whether the outcome is Bound, Swapped or Refused, the resulting set must still pass Usable.
    EXPECT_TRUE(Usable(bindings));
  }
}

// The pad's defaults, read off the unchanged rows, are fire on South, thrust on RightTrigger and
// reverse on LeftTrigger; giving fire the trigger swaps, so thrust takes South.
TEST(ControlBindingsTest, APadButtonBindsSwapsOrRefuses) {
  using R = BindOutcome::Result;
  struct Case {
    PadButton button;
    R result;
    std::array<PadButton, PAD_CONTROLS> after;  // fire, thrust, reverse
  };
  constexpr auto A = PadButton::South, RT = PadButton::RightTrigger, LT = PadButton::LeftTrigger;
  const Case cases[] = {
      {PadButton::West, R::Bound, {PadButton::West, RT, LT}},
      {RT, R::Swapped, {RT, A, LT}},
      {PadButton::RightShoulder, R::Bound, {PadButton::RightShoulder, RT, LT}},
      {PadButton::East, R::Refused, {A, RT, LT}},
      {PadButton::Start, R::Refused, {A, RT, LT}},
      {PadButton::Back, R::Refused, {A, RT, LT}},
      {PadButton::Guide, R::Refused, {A, RT, LT}},
      {PadButton::DpadLeft, R::Refused, {A, RT, LT}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ButtonName(c.button));
    ControlBindings bindings;
    // Only the pad array is compared here; the result tells whether the button was taken, swapped
    // or refused.
    EXPECT_EQ(BindButton(bindings, PadControl::Fire, c.button).result, c.result);
    EXPECT_EQ(bindings.pad, c.after);
  }
}

// An empty KeyName marks a code with no name; every named code must come back from KeyByName, and
// its name must be a single word with no space.
TEST(ControlBindingsTest, EveryKeyTheWindowReportsHasANameThatGivesItBack) {
  int named = 0;
  for (int vk = 0; vk < 256; ++vk) {
    const std::string name = KeyName(vk);
    if (name.empty()) continue;
    ++named;
    EXPECT_EQ(KeyByName(name), vk) << name;
    EXPECT_EQ(name.find(' '), std::string::npos) << name;
  }
  EXPECT_GT(named, 100);
  // Lookup ignores case ("space", "KEYPAD5" as 101), and a name that is unknown or empty gives -1.
  EXPECT_EQ(KeyByName("space"), KEY_SPACE);
  EXPECT_EQ(KeyByName("KEYPAD5"), 101);
  EXPECT_EQ(KeyByName(""), -1);
  EXPECT_EQ(KeyByName("Spacebar"), -1);
  for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) {
    EXPECT_EQ(ButtonByName(ButtonName(static_cast<PadButton>(b))), static_cast<PadButton>(b));
  }
  // ButtonByName ignores case too, and PadButton::Count is its answer for a name it does not know.
  EXPECT_EQ(ButtonByName("righttrigger"), PadButton::RightTrigger);
  EXPECT_EQ(ButtonByName("Z"), PadButton::Count);
}

// What a key stands for in a wave: its control's default when bound, nothing when it is a
// default whose control moved, itself otherwise.
TEST(ControlBindingsTest, InAWaveBoundKeysBecomeTheDefaultsAndMovedDefaultsFallSilent) {
  // NEUTRAL is what the game hears for a key that must do nothing.
  constexpr int N = ControlTranslation::NEUTRAL;
  struct Case {
    const char* what;
    ControlBindings bindings;
    std::vector<std::pair<int, int>> keys;  // physical key, what the game hears
  };
  // With fire on A, A is heard as Space and Space falls silent, while Up and Escape pass through.
  // With WASD, W and A become Up and Left, the moved Up and Left fall silent, and Right is
  // untouched. Tab (9) is heard as 'P', so P is pause's default; P falls silent, and the Pause key
  // 19 stays itself.
  const Case cases[] = {
      {"defaults", {}, {{KEY_SPACE, KEY_SPACE}, {KEY_UP, KEY_UP}, {KEY_A, KEY_A}}},
      {"fire on A", Keys({{KeyControl::Fire, KEY_A}}),
       {{KEY_A, KEY_SPACE}, {KEY_SPACE, N}, {KEY_UP, KEY_UP}, {KEY_ESCAPE, KEY_ESCAPE}}},
      {"fire and thrust swapped",
       Keys({{KeyControl::Fire, KEY_UP}, {KeyControl::Thrust, KEY_SPACE}}),
       {{KEY_UP, KEY_SPACE}, {KEY_SPACE, KEY_UP}}},
      {"WASD", Keys({{KeyControl::Thrust, KEY_W}, {KeyControl::TurnLeft, KEY_A}}),
       {{KEY_W, KEY_UP}, {KEY_A, KEY_LEFT}, {KEY_UP, N}, {KEY_LEFT, N}, {KEY_RIGHT, KEY_RIGHT}}},
      {"pause on Tab", Keys({{KeyControl::Pause, 9}}), {{9, 'P'}, {'P', N}, {19, 19}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both tables are indexed by the physical code and hold the code the game hears.
    const ControlTranslation t = ControlTranslation::Of(c.bindings);
    for (const auto& [physical, heard] : c.keys) EXPECT_EQ(t.key[physical], heard) << physical;
  }
  // A pad's thrust moved to X: both of its old buttons fall silent; at its default the right
  // shoulder thrusts as well.
  ControlBindings pad;
  // Moving thrust to West makes West stand for RightTrigger. RightTrigger and RightShoulder fall
  // silent. LeftShoulder keeps its own meaning.
  pad.button(PadControl::Thrust) = PadButton::West;
  const auto at = [](const ControlTranslation& t, PadButton b) { return t.pad[int(b)]; };
  const ControlTranslation moved = ControlTranslation::Of(pad);
  EXPECT_EQ(at(moved, PadButton::West), int(PadButton::RightTrigger));
  EXPECT_EQ(at(moved, PadButton::RightTrigger), N);
  EXPECT_EQ(at(moved, PadButton::RightShoulder), N);
  EXPECT_EQ(at(moved, PadButton::LeftShoulder), int(PadButton::LeftShoulder));
  EXPECT_EQ(at(ControlTranslation::Of({}), PadButton::RightShoulder),
            int(PadButton::RightShoulder));
}

// The remap applies its table only while the game says so, and lets a key go as it was
// pressed: fire held from a wave into the next screen is let go as fire.
TEST(ControlBindingsTest, AKeyIsLetGoAsItWasPressed) {
  InputRemap remap;
  const ControlTranslation t = ControlTranslation::Of(Keys({{KeyControl::Fire, KEY_A}}));
  // The remap gets only the two tables; the translation itself is not kept.
  remap.setTables(t.key, t.pad);
  bool wave = true;
  // The callback is asked on every press whether the tables apply, so flipping `wave` switches
  // translation on and off at once.
  remap.setWhenActive([&] { return wave; });
  EXPECT_EQ(remap.keyPressed(KEY_A), KEY_SPACE);
  wave = false;
  // Released outside the wave, A still comes out as Space, because a release repeats whatever its
  // press gave.
  EXPECT_EQ(remap.keyReleased(KEY_A), KEY_SPACE);
  // Outside the wave, keys pass through as they are, including Space.
  EXPECT_EQ(remap.keyPressed(KEY_A), KEY_A);
  EXPECT_EQ(remap.keyPressed(KEY_SPACE), KEY_SPACE);
  wave = true;
  // Back in the wave, the A pressed outside it is let go as A, not as Space.
  EXPECT_EQ(remap.keyReleased(KEY_A), KEY_A);
  // Space is a default whose control moved, so inside the wave both its press and its release are
  // dropped.
  EXPECT_EQ(remap.keyPressed(KEY_SPACE), InputRemap::DROPPED);
  EXPECT_EQ(remap.keyReleased(KEY_SPACE), InputRemap::DROPPED);
  // A button counts as held only after its press is seen; South is fire's unmoved default, so it
  // maps to itself.
  EXPECT_FALSE(remap.padHeld(0, PadButton::South));
  EXPECT_EQ(remap.padPressed(0, PadButton::South), static_cast<int>(PadButton::South));
  EXPECT_TRUE(remap.padHeld(0, PadButton::South));
}

TEST(ControlBindingsTest, BindingsInTheSettingsFile) {
  struct Case {
    const char* what;
    std::string text;
    ControlBindings expected;
    std::vector<std::string> warnings;
  };
  // 162 is the code named "leftctrl" and 9 the one named "Tab"; on the pad, the name "A" stands
  // for South.
  ControlBindings wasd = Keys({{KeyControl::TurnLeft, KEY_A}, {KeyControl::TurnRight, 'D'},
                               {KeyControl::Thrust, KEY_W}, {KeyControl::Reverse, 'S'},
                               {KeyControl::Fire, 162}, {KeyControl::Pause, 9}});
  wasd.button(PadControl::Fire) = PadButton::RightTrigger;
  wasd.button(PadControl::Thrust) = PadButton::South;
  // A rejected value keeps that control's default and yields one warning that gives the line, the
  // reason and the key used instead; settings that are not controls, such as fullscreen, pass
  // without a word. A key is refused only when another control ends up holding it, whether by its
  // default or by an earlier line. The two-line swap is therefore accepted, and for X the earlier
  // line keeps it.
  const Case cases[] = {
      {"today's file: the defaults", "fullscreen = no\nmusic_volume = 3\n", {}, {}},
      {"every control", "key_turn_left = a\nkey_turn_right = D\nkey_thrust = W\n"
       "key_reverse = S\nkey_fire = leftctrl\nkey_pause = Tab\npad_fire = RightTrigger\n"
       "pad_thrust = A\n", wasd, {}},
      {"a swap in two lines", "key_fire = Up\nkey_thrust = Space\n",
       Keys({{KeyControl::Fire, KEY_UP}, {KeyControl::Thrust, KEY_SPACE}}), {}},
      {"an unknown key name", "key_fire = Spacebar\nkey_thrust = W\n",
       Keys({{KeyControl::Thrust, KEY_W}}),
       {"line 1: key_fire names no key the game knows: \"Spacebar\"; using Space"}},
      {"a kept key", "key_pause = Escape\n", {},
       {"line 1: key_pause: Escape is kept for leaving; using P"}},
      {"a kept button", "pad_fire = Start\n", {},
       {"line 1: pad_fire: Start is kept for starting and pausing; using A"}},
      {"a key another control keeps", "key_fire = Up\n", {},
       {"line 1: key_fire: Up is thrust's already; using Space"}},
      {"an unknown button name", "pad_fire = Z\n", {},
       {"line 1: pad_fire names no pad button: \"Z\"; using A"}},
      {"a button another control keeps", "pad_fire = RightTrigger\n", {},
       {"line 1: pad_fire: RightTrigger is pad thrust's already; using A"}},
      {"the later of two lines on one key", "key_fire = X\nkey_pause = X\n",
       Keys({{KeyControl::Fire, 'X'}}), {"line 2: key_pause: X is fire's already; using P"}},
      {"an unknown setting", "key_jump = J\n", {},
       {"line 1: unknown setting \"key_jump\"; ignored"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> warnings;
    const PlayerSettings settings = ParsePlayerSettings(c.text, warnings);
    EXPECT_EQ(settings.controls, c.expected);
    EXPECT_EQ(warnings, c.warnings);
    // Whatever was read is written back and reads again the same, without a word.
    std::vector<std::string> again;
    EXPECT_EQ(ParsePlayerSettings(FormatPlayerSettings(settings), again), settings);
    EXPECT_TRUE(again.empty());
  }
}

}  // namespace
