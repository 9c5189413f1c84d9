// Pads through SDL's virtual joysticks, as the window's events bring them in: a pad SDL knows
// (its layout given through SDL_GAMECONTROLLERCONFIG) read by the place of its buttons, a raw
// joystick read by its button numbers, and pads plugged in and pulled out while the game runs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/GameStateHash.h"
#include "app/Globals.h"
#include "controls/ControlBindings.h"
#include "controls/PauseControl.h"
#include "fsm/StateIds.h"
#include "harness/GameRun.h"
#include "harness/InputSource.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "platform/loop/Clock.h"
#include "platform/input/Events.h"
#include "platform/input/Input.h"
#include "replay/Recorder.h"
#include "replay/Recording.h"
#include "replay/Replayer.h"
#include "screens/HighScore.h"
#include "screens/HighScoreSettings.h"
#include "support/EndToEnd.h"
#include "support/RecordingSoundEngine.h"
#include "support/StatesAlike.h"

namespace {

constexpr Uint16 KNOWN_VENDOR = 0x1234;
constexpr Uint16 UNKNOWN_VENDOR = 0x4321;

// The known pad's GUID as SDL makes it for a virtual joystick (bus 0xff, vendor, product, the
// virtual driver's "v"), without the check sum of its name, which a mapping may leave out.
constexpr const char* KNOWN_GUID = "ff000000341200000100000000007600";

// The known pad's layout: every button somewhere else than the raw numbering would look for
// it (A on 7, Start on 5 where a raw joystick fires, Back on 0 where a raw one starts, the
// shoulders on 4 and 6 the other way round), so that only the mapping can read it right.
constexpr const char* KNOWN_LAYOUT =
    "Test pad,a:b7,b:b8,x:b9,y:b10,back:b0,start:b5,leftshoulder:b6,rightshoulder:b4,"
    "dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,leftx:a0,lefty:a1,lefttrigger:+a2,"
    "righttrigger:+a3";

// One virtual joystick, plugged in on construction and pulled out on destruction.
class VirtualPad {
 public:
  explicit VirtualPad(Uint16 vendor) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 4;
    desc.nbuttons = 15;
    desc.vendor_id = vendor;
    desc.product_id = 0x0001;
    desc.name = "Test pad";
    _device = SDL_JoystickAttachVirtualEx(&desc);
    _stick = _device >= 0 ? SDL_JoystickOpen(_device) : nullptr;
  }
  ~VirtualPad() { unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool plugged() const { return _stick != nullptr; }
  void unplug() {
    if (!_stick) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(_stick);
    SDL_JoystickClose(_stick);
    _stick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
  }
  void button(int button, bool down) {
    SDL_JoystickSetVirtualButton(_stick, button, down ? SDL_PRESSED : SDL_RELEASED);
  }
  void axis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(_stick, axis, value); }

 private:
  int _device = -1;
  SDL_Joystick* _stick = nullptr;
};

// SDL's joystick subsystem up, with the known pad's layout in SDL_GAMECONTROLLERCONFIG, which
// SDL reads as it starts.
class PadsTest : public ::testing::Test {
 public:
  // Which actions the port holds, and the presses of each, counted and cleared.
  static std::string Held(int port) {
    std::string held;
    for (Action action : {Action::Thrust, Action::Reverse, Action::Fire, Action::Start,
                          Action::Back}) {
      held += ActionDown(action, port) ? '1' : '0';
      held += std::to_string(ActionHit(action, port));
    }
    return held;
  }

 protected:
  void SetUp() override {
    const std::string mapping = std::string(KNOWN_GUID) + "," + KNOWN_LAYOUT;
    setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    Input() = InputState{};
    OpenJoysticks();
    PumpEvents();
  }
  void TearDown() override {
    PumpEvents();  // every pad of the test is pulled out: the game lets go of them
    Input() = InputState{};
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK);
  }
};

// What a button or an axis of the pad does, in the order Thrust, Reverse, Fire, Start, Back:
// for each, "1" when held, then the presses counted.
struct Case {
  const char* what;
  int button;  ///< -1: an axis
  int axis;
  Sint16 value;
  const char* held;
};

// Each case's button pressed (or axis moved) and let go again on the pad on port 0.
template <std::size_t N>
void PressEach(VirtualPad& pad, const Case (&cases)[N]) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.button >= 0) {
      pad.button(c.button, true);
    } else {
      pad.axis(c.axis, c.value);
    }
    PumpEvents();
    EXPECT_EQ(PadsTest::Held(0), c.held);
    if (c.button >= 0) {
      pad.button(c.button, false);
    } else {
      pad.axis(c.axis, 0);
    }
    PumpEvents();
    EXPECT_EQ(PadsTest::Held(0), "0000000000") << "let go";
  }
}

TEST_F(PadsTest, AKnownPadIsReadByThePlaceOfItsButtons) {
  VirtualPad pad(KNOWN_VENDOR);
  ASSERT_TRUE(pad.plugged()) << SDL_GetError();
  PumpEvents();
  ASSERT_TRUE(JoyPresent(0));
  ASSERT_TRUE(Input().joyIsController(0)) << "the layout from SDL_GAMECONTROLLERCONFIG is used";

  const Case cases[] = {
      {"A fires", 7, 0, 0, "0000110000"},
      {"Start starts", 5, 0, 0, "0000001100"},
      {"Back", 0, 0, 0, "0000000011"},
      {"right shoulder thrusts", 4, 0, 0, "1100000000"},
      {"left shoulder reverses", 6, 0, 0, "0011000000"},
      {"right trigger thrusts", -1, 3, 32767, "1100000000"},
      {"left trigger reverses", -1, 2, 32767, "0011000000"},
      {"a trigger short of half way does nothing", -1, 3, 16000, "0000000000"},
  };
  PressEach(pad, cases);
}

// Fire chosen on X and thrust on A (a swap through fire's old button): in a wave, X reaches
// the game as A, A as the right trigger, the triggers and the right shoulder fall silent;
// outside a wave every button is itself. A button held across the change is let go as it was
// pressed.
TEST_F(PadsTest, AChosenButtonReachesTheGameAsItsControlsDefaultInAWave) {
  VirtualPad pad(KNOWN_VENDOR);
  PumpEvents();
  ControlBindings chosen;
  chosen.button(PadControl::Fire) = PadButton::West;
  chosen.button(PadControl::Thrust) = PadButton::South;
  bool wave = true;
  UseBindings(chosen, [&] { return wave; });
  const Case inWave[] = {
      {"X fires", 9, 0, 0, "0000110000"},
      {"A thrusts", 7, 0, 0, "1100000000"},
      {"the right shoulder does nothing", 4, 0, 0, "0000000000"},
      {"the right trigger does nothing", -1, 3, 32767, "0000000000"},
      {"the left trigger still reverses", -1, 2, 32767, "0011000000"},
      {"Start is kept", 5, 0, 0, "0000001100"},
  };
  PressEach(pad, inWave);
  wave = false;
  const Case elsewhere[] = {
      {"A is A", 7, 0, 0, "0000110000"},
      {"X is X", 9, 0, 0, "0000000000"},
  };
  PressEach(pad, elsewhere);
  wave = true;
  pad.button(9, true);
  PumpEvents();
  EXPECT_TRUE(ActionDown(Action::Fire, 0));
  wave = false;
  pad.button(9, false);
  PumpEvents();
  EXPECT_FALSE(ActionDown(Action::Fire, 0)) << "X held into the title stayed fire";
  UseBindings(ControlBindings{}, nullptr);
}

TEST_F(PadsTest, ATriggerHeldNearHalfWayDoesNotChatter) {
  VirtualPad pad(KNOWN_VENDOR);
  PumpEvents();
  const struct {
    Sint16 value;
    bool held;
  } steps[] = {{20000, true}, {12000, true}, {20000, true}, {6000, false}, {12000, false}};
  for (const auto& step : steps) {
    pad.axis(3, step.value);
    PumpEvents();
    EXPECT_EQ(ActionDown(Action::Thrust, 0), step.held) << step.value;
  }
  EXPECT_EQ(ActionHit(Action::Thrust, 0), 1);
}

TEST_F(PadsTest, TheLeftStickOrAHeldDpadPointsTheShip) {
  VirtualPad pad(KNOWN_VENDOR);
  PumpEvents();
  pad.axis(0, -32768);
  pad.axis(1, 16384);
  PumpEvents();
  EXPECT_FLOAT_EQ(JoyX(0), -1.0f);
  EXPECT_NEAR(JoyY(0), 0.5f, 0.001f);

  const struct {
    std::vector<int> buttons;  // up 11, down 12, left 13, right 14
    float x, y;
  } dpad[] = {{{11}, 0, -1}, {{12}, 0, 1}, {{14}, 1, 0}, {{13, 11}, -1, -1}};
  for (const auto& c : dpad) {
    for (int b : c.buttons) pad.button(b, true);
    PumpEvents();
    EXPECT_EQ(JoyX(0), c.x) << c.buttons.front();
    EXPECT_EQ(JoyY(0), c.y) << c.buttons.front();
    for (int b : c.buttons) pad.button(b, false);
  }
  PumpEvents();
  EXPECT_FLOAT_EQ(JoyX(0), -1.0f) << "the stick again once the d-pad is let go";
}

TEST_F(PadsTest, AnUnknownJoystickKeepsTheRawButtonNumbers) {
  VirtualPad pad(UNKNOWN_VENDOR);
  ASSERT_TRUE(pad.plugged()) << SDL_GetError();
  PumpEvents();
  ASSERT_TRUE(JoyPresent(0));
  EXPECT_FALSE(Input().joyIsController(0));

  const Case cases[] = {
      {"button 0 starts", 0, 0, 0, "0000001100"},
      {"button 4 thrusts", 4, 0, 0, "1100000000"},
      {"button 5 fires", 5, 0, 0, "0000110000"},
      {"button 6 reverses", 6, 0, 0, "0011000000"},
      {"button 7 does nothing", 7, 0, 0, "0000000000"},
      {"an axis past the stick's two does nothing", -1, 3, 32767, "0000000000"},
  };
  PressEach(pad, cases);
  pad.axis(0, 32767);
  PumpEvents();
  EXPECT_FLOAT_EQ(JoyX(0), 1.0f);
}

TEST_F(PadsTest, PadsPluggedInAndOutWhileRunningTakeAndFreeTheirPorts) {
  auto first = std::make_unique<VirtualPad>(KNOWN_VENDOR);
  VirtualPad second(UNKNOWN_VENDOR);
  PumpEvents();
  EXPECT_EQ(JoyCount(), 2);
  EXPECT_TRUE(Input().joyIsController(0));
  EXPECT_FALSE(Input().joyIsController(1));
  first->unplug();
  PumpEvents();
  EXPECT_FALSE(JoyPresent(0));
  EXPECT_TRUE(JoyPresent(1));
  VirtualPad third(KNOWN_VENDOR);  // back in, on the free port
  PumpEvents();
  EXPECT_TRUE(JoyPresent(0));
  EXPECT_TRUE(Input().joyIsController(0));
  EXPECT_EQ(JoyCount(), 2);
}

// A pad's game recorded and played back: the pad plugged in on the title, its Start, fire,
// trigger and stick, and its pulling out in the wave come back from the file to the same game.
class PadScript : public TInputSource {
 public:
  explicit PadScript(TRecorder& recorder) : _recorder(recorder) {}
  void feed(int frame) override {
    // What the pad does in this frame reaches the game with the frame's events, at its end.
    if (frame == 2) _pad = std::make_unique<VirtualPad>(KNOWN_VENDOR);
    if (_pad) {
      if (frame == 5 || frame == 30) _pad->button(5, true);  // Start, Start again in the intro
      if (frame == 6 || frame == 31) _pad->button(5, false);
      if (frame == 120) {
        _pad->button(7, true);
        _pad->axis(3, 32767);
        _pad->axis(0, -20000);
      }
      if (frame == 250) {
        _pad->button(7, false);
        _pad->axis(3, 0);
      }
      if (frame == 300) _pad.reset();
    }
    _recorder.capture(Clock().nowMs());
  }

 private:
  TRecorder& _recorder;
  std::unique_ptr<VirtualPad> _pad;
};

TEST_F(PadsTest, APadsGameReplaysFromItsRecording) {
  TempDir dir;
  const std::string file = dir.file("pad.rec");
  constexpr int FRAMES = 400;
  std::vector<std::uint64_t> states;
  {
    GameRunOptions options;
    options.openGraphics = false;
    options.soundEngine = std::make_unique<RecordingSoundEngine>();
    TGameRun run(std::move(options));
    TRecorder recorder;
    Recording start;
    start.gameVersion = GameVersion();
    start.seed = 1;
    start.table = ReadTableBytes(std::string(HIGHSCORE_FILE_NAME));
    start.startClockMs = Clock().nowMs();
    std::string error;
    ASSERT_TRUE(recorder.open(file, std::move(start), error)) << error;
    recorder.started();
    PadScript script(recorder);
    run.setInput(&script);
    while (run.frame() < FRAMES) {
      run.step();
      states.push_back(HashGameState());
    }
    EXPECT_TRUE(pauseControl->paused()) << "the pad was pulled out in the wave";
    ASSERT_TRUE(recorder.finish());
  }

  Recording recording;
  std::string error;
  ASSERT_TRUE(ReadRecordingFile(file, recording, error)) << error;
  int padPresses = 0;
  bool pluggedAsPad = false;
  for (const RecordedEvent& e : recording.events) {
    padPresses += e.kind == RecordedEvent::Kind::PadPress ? 1 : 0;
    pluggedAsPad |= e.kind == RecordedEvent::Kind::Joystick && e.b == 2;
  }
  EXPECT_TRUE(pluggedAsPad);
  EXPECT_EQ(padPresses, 4) << "Start twice, A and the right trigger";

  GameRunOptions options;
  options.openGraphics = false;
  options.soundEngine = std::make_unique<RecordingSoundEngine>();
  options.tableInMemory = recording.table;
  TGameRun run(std::move(options));
  TReplayer replayer(recording);
  replayer.begin();
  run.setInput(&replayer);
  ExpectStatesAlike(run, states);
  EXPECT_TRUE(pauseControl->paused());
  EXPECT_FALSE(Input().joyPresent(0)) << "the recorded pad is gone again";
}

// The whole game, with a pad plugged in on the title, played with, and pulled out in a wave.
class PadGameTest : public PadsTest {
 protected:
  void SetUp() override {
    PadsTest::SetUp();
    GameRunOptions options;
    options.openGraphics = false;
    options.soundEngine = std::make_unique<RecordingSoundEngine>();
    _run = std::make_unique<TGameRun>(std::move(options));
  }
  void TearDown() override {
    _run.reset();
    PadsTest::TearDown();
  }

  // Steps until the game is in `state`, for at most `frames` frames.
  bool StepUntil(int state, int frames = 85 * 10) {
    for (int i = 0; i < frames && _run->state() != state; ++i) _run->step();
    return _run->state() == state;
  }
  void Press(VirtualPad& pad, int button) {
    pad.button(button, true);
    _run->step();
    pad.button(button, false);
    _run->step();
  }
  static THumanPlayer& Ship() { return *gameField->human(); }

  std::unique_ptr<TGameRun> _run;
};

TEST_F(PadGameTest, APadPluggedInOnTheTitleShowsAndStartsTheGame) {
  _run->step();
  ASSERT_EQ(_run->state(), STATE_INTRO);
  EXPECT_TRUE(joystickPorts.empty());

  VirtualPad pad(KNOWN_VENDOR);
  // The frame's end takes the event in, the next frame's legend shows it.
  _run->step();
  _run->step();
  EXPECT_EQ(joystickPorts, (std::vector<int>{1, 0})) << "the legend offers the pad at once";

  Press(pad, 7);  // A fires but does not start
  EXPECT_EQ(_run->state(), STATE_INTRO);
  Press(pad, 5);  // Start
  ASSERT_TRUE(StepUntil(STATE_WAVE1_INTRO, 2));
  EXPECT_FALSE(Ship()._keyboard);
  EXPECT_EQ(Ship()._joyPort, 0);

  Press(pad, 5);  // Start skips the intro
  EXPECT_TRUE(StepUntil(STATE_PLAY_WAVE1, 2));
}

TEST_F(PadGameTest, ThePlayersPadPulledOutInAWavePausesItUntilAPadOrAKeyGoesOn) {
  auto pad = std::make_unique<VirtualPad>(KNOWN_VENDOR);
  VirtualPad other(UNKNOWN_VENDOR);  // on port 1, not the player's
  _run->step();
  Press(*pad, 5);
  ASSERT_TRUE(StepUntil(STATE_PLAY_WAVE1));
  _run->step();
  ASSERT_FALSE(pauseControl->paused());

  pad->unplug();
  _run->step();
  _run->step();
  EXPECT_TRUE(pauseControl->paused());
  const int stoodAt = MilliSecs();
  for (int i = 0; i < 85; ++i) _run->step();
  EXPECT_EQ(MilliSecs(), stoodAt) << "the wave's clock stands still";
  EXPECT_EQ(_run->state(), STATE_PLAY_WAVE1);

  // Plugged in again, the pad's Start goes on, and the game follows it.
  pad = std::make_unique<VirtualPad>(KNOWN_VENDOR);
  _run->step();
  EXPECT_TRUE(pauseControl->paused()) << "plugging in alone does not go on";
  Press(*pad, 5);
  EXPECT_FALSE(pauseControl->paused());
  EXPECT_FALSE(Ship()._keyboard);
  EXPECT_EQ(Ship()._joyPort, 0);
  EXPECT_GT(MilliSecs(), stoodAt);

  // Pulled out again, the other pad's first button (its Start) goes on: it plays now.
  pad->unplug();
  _run->step();
  _run->step();
  ASSERT_TRUE(pauseControl->paused());
  Press(other, 0);
  EXPECT_FALSE(pauseControl->paused());
  EXPECT_EQ(Ship()._joyPort, 1);

  // With that one gone too, P goes on, and the keyboard takes the ship.
  other.unplug();
  _run->step();
  _run->step();
  ASSERT_TRUE(pauseControl->paused());
  Input().pressKey(TPauseControl::KEY_P);
  _run->step();
  Input().releaseKey(TPauseControl::KEY_P);
  _run->step();
  EXPECT_FALSE(pauseControl->paused());
  EXPECT_TRUE(Ship()._keyboard);
}

// A pad game that earns a place: the name is entered with the pad alone, as the window's events
// bring its presses in, and the table keeps it.
TEST_F(PadGameTest, APadPlayerNamesANewHighScoreWithThePad) {
  VirtualPad pad(KNOWN_VENDOR);
  _run->step();
  Press(pad, 5);  // Start
  ASSERT_TRUE(StepUntil(STATE_WAVE1_INTRO, 2));
  Press(pad, 5);
  ASSERT_TRUE(StepUntil(STATE_PLAY_WAVE1, 2));
  score += 4321;
  Ship()._lives = 0;
  ASSERT_TRUE(StepUntil(STATE_GAMEOVER, 2));
  const int scored = score;
  ASSERT_TRUE(StepUntil(STATE_HIGHSCORE, 85 * 5));

  // Up twice turns A to C, A takes it; A takes the next place's A; up turns to B, Start ends.
  for (const int button : {11, 11, 7, 7, 11, 5}) Press(pad, button);
  ASSERT_TRUE(StepUntil(STATE_INTRO, 85 * 7)) << "the name entry never ended";
  THighScore().LoadFile();
  EXPECT_EQ(scoreNames[0], "CAB");
  EXPECT_EQ(scoreValues[0], scored);
}

TEST_F(PadGameTest, BackActsAsEscape) {
  VirtualPad pad(KNOWN_VENDOR);
  _run->step();
  ASSERT_EQ(_run->state(), STATE_INTRO);
  Press(pad, 0);
  EXPECT_TRUE(_run->ended()) << "Back on the title quits, as Escape does";
}

TEST_F(PadGameTest, BackInAPausedWaveQuits) {
  VirtualPad pad(KNOWN_VENDOR);
  _run->step();
  Press(pad, 5);
  ASSERT_TRUE(StepUntil(STATE_WAVE1_INTRO, 2));
  Press(pad, 5);
  ASSERT_TRUE(StepUntil(STATE_PLAY_WAVE1, 2));
  Input().pressKey(TPauseControl::KEY_P);
  _run->step();
  Input().releaseKey(TPauseControl::KEY_P);
  _run->step();
  ASSERT_TRUE(pauseControl->paused());
  // The wave's states do not step while it is paused: the pause itself hears Back.
  Press(pad, 0);
  EXPECT_TRUE(_run->ended()) << "Back in a paused wave quits, as Escape does";
}

}  // namespace
