// The game's flow through its seams: start-up in process without a display, a virtual clock
// advanced one 85 Hz frame per turn of the main loop, scripted keys and joysticks, and a recorded
// end of the program.
#include <gtest/gtest.h>

#include <SDL.h>
#include <box2d/b2_world.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/Globals.h"
#include "app/Startup.h"
#include "fsm/FSMMachine.h"
#include "fsm/StateHighScore.h"
#include "fsm/StateIds.h"
#include "objects/Comet.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "physics/UserData.h"
#include "physics/World.h"
#include "platform/loop/App.h"
#include "platform/loop/Clock.h"
#include "platform/input/Events.h"
#include "platform/input/Input.h"
#include "render/ParticleList.h"
#include "screens/HighScore.h"
#include "screens/HighScoreSettings.h"
#include "screens/RC4.h"
#include "support/RecordingSoundEngine.h"
#include "support/ScratchFolder.h"
#include "support/TestStartup.h"

namespace {

constexpr double FRAME_MS = 1000.0 / 85.0;

struct Record {
  std::string name;
  int value = 0;
};

// The table as the file holds it, read apart from the game's own reader. Empty unless the file
// is complete: ten records of three name bytes, digits and a terminator, and nothing after.
std::vector<Record> TableInFile() {
  const std::string plain =
      RC4(ReadWholeFile(std::string(HIGHSCORE_FILE_NAME)), HIGHSCORE_CIPHER_KEY);
  std::vector<Record> table;
  std::size_t p = 0;
  for (int i = 0; i < 10; ++i) {
    if (p + 3 > plain.size()) return {};
    Record r{plain.substr(p, 3), 0};
    p += 3;
    const std::size_t end = plain.find('\0', p);
    if (end == std::string::npos || end == p) return {};
    r.value = std::stoi(plain.substr(p, end - p));
    p = end + 1;
    table.push_back(r);
  }
  if (p != plain.size()) return {};
  return table;
}

void ResetInput() {
  Input().releaseAll();
  Input().flushKeys();
  Input().flushJoy(-1);
  for (int port = 0; port < MAX_JOYSTICKS; ++port) Input().setJoystick(port, false);
}

void Hit(int vk) {
  Input().pressKey(vk);
  Input().releaseKey(vk);
}

void PressButton(int port, int button) {
  Input().pressJoyButton(port, button);
  Input().releaseJoyButton(port, button);
}

void Type(const std::string& text) {
  for (unsigned char c : text) Input().typeChar(c);
}

class GameStatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClock(&clock);
    ResetInput();
    SetEndProgramHandler([this] { ++ends; });
    auto engine = std::make_unique<RecordingSoundEngine>();
    sounds = engine.get();
    StartupOptions options = TestStartupOptions(7, std::move(engine));
    options.openGraphics = false;
    StartUp(std::move(options));
  }

  void TearDown() override {
    ShutDown();
    SetEndProgramHandler(nullptr);
    ClearTerminate();
    ResetInput();
    SetClock(nullptr);
  }

  // One turn of the main loop, one frame later.
  void frame() {
    RunFrame();
    clock.advance(FRAME_MS);
  }

  static int current() { return stateMachine->m_currentState->m_type; }
  static THumanPlayer& ship() { return *gameField->human(); }
  static TStateHighScore& highScoreState() {
    stateMachine->TransitionState(STATE_HIGHSCORE);
    return static_cast<TStateHighScore&>(*stateMachine->m_goalState);
  }

  // Switches to state id as the machine does in the frame of a switch (Quit, Enter, Update), as
  // if it had been left by state `from`, with the running score at scoreOnEntry.
  static void goTo(int id, int from, int scoreOnEntry = 0) {
    ASSERT_TRUE(stateMachine->TransitionState(id));
    stateMachine->m_currentState->Quit();
    score = scoreOnEntry;
    stateMachine->m_currentState = stateMachine->m_goalState;
    stateMachine->lastState = from;
    stateMachine->m_currentState->Enter();
    stateMachine->m_currentState->Update(0);
  }

  // Frames until the current state changes; the milliseconds from the first frame to the
  // frame of the change, or -1 when it has not changed after limitMs.
  int runUntilLeft(int limitMs, const std::function<void()>& eachFrame = {}) {
    const int from = current();
    const int start = MilliSecs();
    while (MilliSecs() - start <= limitMs) {
      if (eachFrame) eachFrame();
      const int now = MilliSecs();
      frame();
      if (current() != from) return now - start;
    }
    return -1;
  }

  VirtualClock clock{100000};
  TScratchFolder folder;
  RecordingSoundEngine* sounds = nullptr;
  int ends = 0;
};

TEST_F(GameStatesTest, EveryTransitionOfTheFlow) {
  struct Row {
    const char* when;
    int from;
    int lastState;                  // the state left before `from`
    int score;                      // the running score when `from` is entered
    std::function<void()> arrange;  // after `from` was entered
    int to;
    int earliestMs, latestMs;     // when the switch happens, from the first frame; -1: never
    std::function<void()> check;  // after the switch
  };
  const auto keyboardGame = [] { ship()._keyboard = true; };
  const auto joystickGame = [] {
    ship()._keyboard = false;
    ship()._joyPort = 1;
    Input().setJoystick(1, true);
  };
  // The wave's clock jumps to one second before its end.
  const auto almostFiftySeconds = [this] { clock.advance(49000); };
  const auto lastLifeLost = [] { ship()._lives = 0; };
  const std::vector<Row> rows = {
      {"title: Space starts a keyboard game", STATE_INTRO, STATE_CREDITS, 0,
       [] {
         ship()._keyboard = false;
         Hit(KEY_SPACE);
       },
       STATE_WAVE1_INTRO, 0, 0, [] { EXPECT_TRUE(ship()._keyboard); }},
      {"title: button 0 of the second joystick starts a game on its port", STATE_INTRO,
       STATE_CREDITS, 0,
       [] {
         Input().setJoystick(0, true);
         Input().setJoystick(1, true);
         joystickPorts = {1, 0, 1, 1};
         PressButton(1, 0);
       },
       STATE_WAVE1_INTRO, 0, 0,
       [] {
         EXPECT_FALSE(ship()._keyboard);
         EXPECT_EQ(ship()._joyPort, 1);
       }},
      {"title left alone goes to the credits", STATE_INTRO, STATE_HIGHSCORE, 0, nullptr,
       STATE_CREDITS, 6000, 6000 + 12, nullptr},
      {"title left alone after the credits goes to the table", STATE_INTRO, STATE_CREDITS, 0,
       nullptr, STATE_HIGHSCORE, 6000, 6000 + 12, nullptr},
      {"wave 1 intro left alone", STATE_WAVE1_INTRO, STATE_INTRO, 0, keyboardGame, STATE_PLAY_WAVE1,
       5000, 5999, nullptr},
      {"wave 1 intro skipped with Space", STATE_WAVE1_INTRO, STATE_INTRO, 0,
       [&] {
         keyboardGame();
         Hit(KEY_SPACE);
       },
       STATE_PLAY_WAVE1, 0, 0, nullptr},
      {"wave 1 intro skipped with button 0 of the joystick that started the game",
       STATE_WAVE1_INTRO, STATE_INTRO, 0,
       [&] {
         joystickGame();
         PressButton(1, 0);
       },
       STATE_PLAY_WAVE1, 0, 0, nullptr},
      {"wave 2 intro left alone", STATE_WAVE2_INTRO, STATE_PLAY_WAVE1, 0, keyboardGame,
       STATE_PLAY_WAVE2, 5000, 5999, nullptr},
      {"wave 2 intro skipped with Space", STATE_WAVE2_INTRO, STATE_PLAY_WAVE1, 0,
       [&] {
         keyboardGame();
         Hit(KEY_SPACE);
       },
       STATE_PLAY_WAVE2, 0, 0, nullptr},
      {"wave 2 intro: Space does not skip it for a joystick player", STATE_WAVE2_INTRO,
       STATE_PLAY_WAVE1, 0,
       [&] {
         joystickGame();
         Hit(KEY_SPACE);
       },
       STATE_PLAY_WAVE2, 5000, 5999, nullptr},
      {"wave 3 intro left alone", STATE_WAVE3_INTRO, STATE_PLAY_WAVE2, 0, keyboardGame,
       STATE_PLAY_WAVE3, 5000, 5999, nullptr},
      {"wave 3 intro skipped with the joystick", STATE_WAVE3_INTRO, STATE_PLAY_WAVE2, 0,
       [&] {
         joystickGame();
         PressButton(1, 0);
       },
       STATE_PLAY_WAVE3, 0, 0, nullptr},
      {"game over with a score that earns a place", STATE_GAMEOVER, STATE_PLAY_WAVE2, 120, nullptr,
       STATE_HIGHSCORE, 3000, 3000 + 12, nullptr},
      {"game over with a score that earns none", STATE_GAMEOVER, STATE_PLAY_WAVE2, 0, nullptr,
       STATE_INTRO, 3000, 3000 + 12, nullptr},
      {"high score: Escape", STATE_HIGHSCORE, STATE_INTRO, 0, [] { Hit(KEY_ESCAPE); }, STATE_INTRO,
       0, 0, nullptr},
      {"high score: five seconds of the table", STATE_HIGHSCORE, STATE_INTRO, 0, nullptr,
       STATE_INTRO, 5000, 5000 + 12, nullptr},
      {"high score: five seconds after the name is entered", STATE_HIGHSCORE, STATE_GAMEOVER, 5000,
       [this] {
         clock.advance(9000);  // typing takes its time; the table is not final yet
         frame();
         Type("OK\r");
       },
       STATE_INTRO, 5000, 5000 + 24, [] { EXPECT_EQ(scoreNames[0], "OK_"); }},
      {"wave 1 won on its clock", STATE_PLAY_WAVE1, STATE_WAVE1_INTRO, 0, almostFiftySeconds,
       STATE_WAVE2_INTRO, 1000, 1000 + 24, nullptr},
      {"wave 1: the last life lost", STATE_PLAY_WAVE1, STATE_WAVE1_INTRO, 0, lastLifeLost,
       STATE_GAMEOVER, 0, 0, nullptr},
      {"wave 2 won by its hundredth kill", STATE_PLAY_WAVE2, STATE_WAVE2_INTRO, 0,
       [] { ship()._kills = 100; }, STATE_WAVE3_INTRO, 0, 0, nullptr},
      {"wave 2 goes on beyond its clock while kills are missing", STATE_PLAY_WAVE2,
       STATE_WAVE2_INTRO, 0,
       [&] {
         almostFiftySeconds();
         ship()._kills = 99;
       },
       STATE_PLAY_WAVE2, -1, -1, nullptr},
      {"wave 2: the last life lost", STATE_PLAY_WAVE2, STATE_WAVE2_INTRO, 0, lastLifeLost,
       STATE_GAMEOVER, 0, 0, nullptr},
      {"wave 3 won on its clock", STATE_PLAY_WAVE3, STATE_WAVE3_INTRO, 0, almostFiftySeconds,
       STATE_HIGHSCORE, 1000, 1000 + 24, nullptr},
      {"wave 3: the last life lost", STATE_PLAY_WAVE3, STATE_WAVE3_INTRO, 0, lastLifeLost,
       STATE_GAMEOVER, 0, 0, nullptr},
      {"credits: Space", STATE_CREDITS, STATE_INTRO, 0, [] { Hit(KEY_SPACE); }, STATE_INTRO, 0, 0,
       nullptr},
      {"credits: the last line scrolled out", STATE_CREDITS, STATE_INTRO, 0, nullptr, STATE_INTRO,
       1037 * 1000 / 85, 1041 * 1000 / 85, nullptr},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.when);
    ResetInput();
    joystickPorts.clear();
    ship()._resetPlayer();
    goTo(row.from, row.lastState, row.score);
    if (row.arrange) row.arrange();
    const int ms = runUntilLeft(row.latestMs + 2000);
    EXPECT_EQ(current(), row.to);
    EXPECT_GE(ms, row.earliestMs);
    EXPECT_LE(ms, row.latestMs);
    if (row.check) row.check();
    EXPECT_EQ(ends, 0);
  }
}

TEST_F(GameStatesTest, LeftAloneTheTitleAlternatesWithTheCreditsAndTheTable) {
  std::vector<int> visited = {current()};
  const int start = MilliSecs();
  while (visited.size() < 6 && MilliSecs() - start < 60000) {
    frame();
    if (current() != visited.back()) visited.push_back(current());
  }
  EXPECT_EQ(visited, (std::vector<int>{STATE_INTRO, STATE_CREDITS, STATE_INTRO, STATE_HIGHSCORE,
                                       STATE_INTRO, STATE_CREDITS}));
  EXPECT_EQ(ends, 0);
}

TEST_F(GameStatesTest, GameOverStaysThreeWholeSecondsWhateverIsPressed) {
  goTo(STATE_GAMEOVER, STATE_PLAY_WAVE1, 10);  // 10 earns a place in the default table
  const int ms = runUntilLeft(5000, [] {
    for (int vk : {KEY_SPACE, KEY_ESCAPE, KEY_ENTER, int{'A'}}) Hit(vk);
    PressButton(0, 0);
  });
  EXPECT_GE(ms, 3000);
  EXPECT_EQ(current(), STATE_HIGHSCORE);
  EXPECT_EQ(ends, 0);
}

// A frame that stalls across the fifth second of a wave's intro (a busy machine, a window being
// dragged) still moves the intro on, however long it took.
TEST_F(GameStatesTest, AWaveIntroMovesOnAfterAFrameThatStallsAcrossItsFifthSecond) {
  const std::pair<int, int> intros[] = {{STATE_WAVE1_INTRO, STATE_PLAY_WAVE1},
                                        {STATE_WAVE2_INTRO, STATE_PLAY_WAVE2},
                                        {STATE_WAVE3_INTRO, STATE_PLAY_WAVE3}};
  for (const auto& [intro, wave] : intros) {
    for (const double stallMs : {1500.0, 30000.0}) {
      SCOPED_TRACE("intro " + std::to_string(intro) + ", a frame of " +
                   std::to_string(static_cast<int>(stallMs)) + " ms");
      ResetInput();
      ship()._resetPlayer();
      ship()._keyboard = true;
      goTo(intro, intro - 1);
      const int start = MilliSecs();
      while (MilliSecs() - start < 4500) frame();
      ASSERT_EQ(current(), intro);
      clock.advance(stallMs);
      frame();
      EXPECT_EQ(current(), wave);
    }
  }
}

// A joystick press counted in one state never acts in the next, as key presses never do: a
// button pressed during the game over's wait, the table or the credits does not start a game
// in the title's first frame, and a stray button 0 in a wave does not skip the next intro.
TEST_F(GameStatesTest, AJoystickPressNeverCarriesOverIntoTheNextState) {
  struct Row {
    const char* when;
    int from;
    int lastState;
    std::function<void()> leave;  // what ends the state, besides its own timer
    int next;
  };
  const std::vector<Row> rows = {
      {"game over", STATE_GAMEOVER, STATE_PLAY_WAVE1, nullptr, STATE_INTRO},
      {"the table", STATE_HIGHSCORE, STATE_INTRO, nullptr, STATE_INTRO},
      {"the credits", STATE_CREDITS, STATE_INTRO, [] { Hit(KEY_SPACE); }, STATE_INTRO},
      {"wave 1", STATE_PLAY_WAVE1, STATE_WAVE1_INTRO, [this] { clock.advance(49000); },
       STATE_WAVE2_INTRO},
      {"wave 2", STATE_PLAY_WAVE2, STATE_WAVE2_INTRO, [] { ship()._kills = 100; },
       STATE_WAVE3_INTRO},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.when);
    ResetInput();
    ship()._resetPlayer();
    // A joystick player on the second port, the only joystick.
    Input().setJoystick(1, true);
    joystickPorts = {1, 1};
    ship()._keyboard = false;
    ship()._joyPort = 1;
    goTo(row.from, row.lastState);
    frame();
    PressButton(1, 0);
    if (row.leave) row.leave();
    ASSERT_GE(runUntilLeft(6000), 0);
    ASSERT_EQ(current(), row.next);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(current(), row.next);
  }
  EXPECT_EQ(ends, 0);
}

TEST_F(GameStatesTest, EscapeEndsTheProgramInEveryStateButGameOverAndTheTable) {
  struct Case {
    int state;
    bool ends;
    int after;  // the state after the frame
  };
  const Case cases[] = {
      {STATE_INTRO, true, STATE_INTRO},           {STATE_WAVE1_INTRO, true, STATE_WAVE1_INTRO},
      {STATE_PLAY_WAVE1, true, STATE_PLAY_WAVE1}, {STATE_WAVE2_INTRO, true, STATE_WAVE2_INTRO},
      {STATE_PLAY_WAVE2, true, STATE_PLAY_WAVE2}, {STATE_WAVE3_INTRO, true, STATE_WAVE3_INTRO},
      {STATE_PLAY_WAVE3, true, STATE_PLAY_WAVE3}, {STATE_CREDITS, true, STATE_CREDITS},
      {STATE_GAMEOVER, false, STATE_GAMEOVER},    {STATE_HIGHSCORE, false, STATE_INTRO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    ResetInput();
    ends = 0;
    goTo(c.state, STATE_INTRO);
    Hit(KEY_ESCAPE);
    frame();
    EXPECT_EQ(ends, c.ends ? 1 : 0);
    EXPECT_EQ(current(), c.after);
  }
}

TEST_F(GameStatesTest, EscapeOnTheTableReturnsToATitleThatDoesNotSeeIt) {
  goTo(STATE_HIGHSCORE, STATE_INTRO);
  frame();
  Hit(KEY_ESCAPE);
  frame();
  ASSERT_EQ(current(), STATE_INTRO);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(current(), STATE_INTRO);
  EXPECT_EQ(ends, 0);
}

// A close request ends the program at once wherever it comes, and leaves "highscore.bin" either
// as it was or complete: only the table writes it, and the table finishes its entry first.
TEST_F(GameStatesTest, ACloseRequestEndsTheProgramAtOnceInEveryState) {
  for (int state : {STATE_INTRO, STATE_WAVE1_INTRO, STATE_PLAY_WAVE1, STATE_PLAY_WAVE2,
                    STATE_PLAY_WAVE3, STATE_CREDITS, STATE_GAMEOVER, STATE_HIGHSCORE}) {
    SCOPED_TRACE(state);
    ClearTerminate();
    ends = 0;
    const std::string before = ReadWholeFile(std::string(HIGHSCORE_FILE_NAME));
    ASSERT_EQ(before.size(), 50u);
    // The game over and the table come with a score that earns first place.
    const int from = state == STATE_GAMEOVER    ? STATE_PLAY_WAVE2
                     : state == STATE_HIGHSCORE ? STATE_GAMEOVER
                                                : STATE_INTRO;
    goTo(state, from, 4321);
    if (state == STATE_HIGHSCORE) Type("Z");
    frame();
    RequestTerminate();
    frame();
    EXPECT_EQ(ends, 1);
    if (state == STATE_HIGHSCORE || state == STATE_GAMEOVER) {
      const std::vector<Record> table = TableInFile();
      ASSERT_EQ(table.size(), 10u);
      EXPECT_EQ(table[0].name, state == STATE_HIGHSCORE ? "Z__" : "___");
      EXPECT_EQ(table[0].value, 4321);
      // The next state starts from the file as it was.
      WriteWholeFile(std::string(HIGHSCORE_FILE_NAME), before);
      highScore->LoadFile();
    } else {
      EXPECT_EQ(ReadWholeFile(std::string(HIGHSCORE_FILE_NAME)), before);
    }
  }
}

// A close request on the game-over page, before the table is reached, keeps a score that
// earns a place as the table keeps one closed before it was named, once, whether the frame or
// the main loop sees it (or both); a score without a place leaves the file as it was.
TEST_F(GameStatesTest, ACloseRequestOnGameOverKeepsAScoreThatEarnsAPlace) {
  struct Case {
    const char* when;
    int score;
    bool byTheFrame;
    bool byTheMainLoop;
    int place;  // 0: none
  };
  const Case cases[] = {
      {"seen by the frame", 480, true, false, 2},
      {"seen by the main loop", 480, false, true, 2},
      {"seen by both", 9000, true, true, 1},
      {"a score without a place", 40, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    ClearTerminate();
    ends = 0;
    for (int i = 0; i < 10; ++i) {
      scoreNames[i] = "P" + std::to_string(i) + "P";
      scoreValues[i] = 500 - 50 * i;
    }
    ASSERT_TRUE(highScore->saveFile());
    const std::vector<Record> before = TableInFile();
    ASSERT_EQ(before.size(), 10u);

    goTo(STATE_GAMEOVER, STATE_PLAY_WAVE2, c.score);
    frame();
    RequestTerminate();
    if (c.byTheFrame) {
      frame();
      EXPECT_EQ(ends, 1);
    }
    if (c.byTheMainLoop) RunMainLoop();

    std::vector<Record> expected = before;
    if (c.place > 0) {
      expected.insert(expected.begin() + (c.place - 1), Record{"___", c.score});
      expected.pop_back();
    }
    const std::vector<Record> table = TableInFile();
    ASSERT_EQ(table.size(), 10u);
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(table[i].name, expected[i].name) << "place " << i + 1;
      EXPECT_EQ(table[i].value, expected[i].value) << "place " << i + 1;
    }
  }
}

TEST_F(GameStatesTest, ANewGameStartsFromZeroAfterAGameOverWithoutAPlace) {
  for (int i = 0; i < 10; ++i) scoreValues[i] = 5000 - 100 * i;
  goTo(STATE_GAMEOVER, STATE_PLAY_WAVE2, 70);  // earns no place
  ASSERT_GE(runUntilLeft(4000), 3000);
  ASSERT_EQ(current(), STATE_INTRO);
  Hit(KEY_SPACE);
  frame();
  ASSERT_EQ(current(), STATE_WAVE1_INTRO);
  EXPECT_EQ(score, 0);
  EXPECT_EQ(ship()._lives, 3);
}

// Leaving the table during the name entry keeps the name as typed; the next game's score then
// gets a place of its own.
TEST_F(GameStatesTest, EscapeDuringTheNameEntryKeepsTheNameAndTheNextScoreGetsItsOwnPlace) {
  goTo(STATE_GAMEOVER, STATE_PLAY_WAVE3, 700);
  ASSERT_GE(runUntilLeft(4000), 3000);
  ASSERT_EQ(current(), STATE_HIGHSCORE);
  Type("AB");
  for (int i = 0; i < 5; ++i) frame();
  Hit(KEY_ESCAPE);
  frame();
  ASSERT_EQ(current(), STATE_INTRO);
  EXPECT_EQ(score, 0);

  std::vector<Record> table = TableInFile();
  ASSERT_EQ(table.size(), 10u);
  EXPECT_EQ(table[0].name, "AB_");
  EXPECT_EQ(table[0].value, 700);
  EXPECT_EQ(table[1].name, "AAA");

  // The next game scores 900: first place, named normally; the 700 moves down.
  goTo(STATE_GAMEOVER, STATE_PLAY_WAVE1, 900);
  ASSERT_GE(runUntilLeft(4000), 3000);
  ASSERT_EQ(current(), STATE_HIGHSCORE);
  Type("XYZ\r");
  ASSERT_GE(runUntilLeft(7000), 5000);
  ASSERT_EQ(current(), STATE_INTRO);

  table = TableInFile();
  ASSERT_EQ(table.size(), 10u);
  EXPECT_EQ(table[0].name, "XYZ");
  EXPECT_EQ(table[0].value, 900);
  EXPECT_EQ(table[1].name, "AB_");
  EXPECT_EQ(table[1].value, 700);
  EXPECT_EQ(table[2].name, "AAA");
  EXPECT_EQ(ends, 0);
}

// A close request on the table ends the program, but only once the new score is safely in the
// file: whether the name is still being typed or the table is already on display, and whether
// the request is seen by the state's frame or by the main loop.
TEST_F(GameStatesTest, ACloseRequestOnTheTableLeavesACompleteFileWithTheNewScore) {
  struct Case {
    const char* when;
    const char* typed;
    const char* stored;
    bool throughMainLoop;
  };
  const Case cases[] = {
      {"during the name entry, seen by the frame", "Q", "Q__", false},
      {"during the name entry, seen by the main loop", "QR", "QR_", true},
      {"during the display, seen by the frame", "QRS\r", "QRS", false},
      {"during the display, seen by the main loop", "\r", "___", true},
  };
  int expectedScore = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    ClearTerminate();
    ends = 0;
    // Each score beats every score so far: first place.
    goTo(STATE_HIGHSCORE, STATE_GAMEOVER, ++expectedScore);
    Type(c.typed);
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(current(), STATE_HIGHSCORE);

    RequestTerminate();
    if (c.throughMainLoop) {
      RunMainLoop();
    } else {
      frame();
      EXPECT_EQ(ends, 1);
    }
    const std::vector<Record> table = TableInFile();
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(table[0].name, c.stored);
    EXPECT_EQ(table[0].value, expectedScore);
    EXPECT_TRUE(highScoreState()._highScore._done);
  }
}

// Whatever arrives as typed text while the name is asked for, every byte value on its own and
// UTF-8 of every length, the entry takes it, stores a complete file and draws the name without
// reading outside the font (the sanitizer build watches the reads).
TEST_F(GameStatesTest, EveryByteAndAnyUtf8TypedIntoTheNameIsStoredSafely) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  PumpEvents();
  const auto typeText = [](const std::string& utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8.c_str(), sizeof event.text.text);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  };
  // Types each text in its own event, leaves the table by Escape, and returns the stored name.
  int entry = 0;
  const auto enter = [&](const std::vector<std::string>& texts) -> std::string {
    goTo(STATE_HIGHSCORE, STATE_GAMEOVER, 1000 + ++entry);  // first place each time
    for (const std::string& text : texts) {
      typeText(text);
      PumpEvents();
      frame();
    }
    for (int i = 0; i < 5; ++i) frame();
    Hit(KEY_ESCAPE);
    frame();
    EXPECT_EQ(current(), STATE_INTRO);
    const std::vector<Record> table = TableInFile();
    if (table.size() != 10u) {
      ADD_FAILURE() << "incomplete file after entry " << entry;
      return "";
    }
    EXPECT_EQ(table[0].value, 1000 + entry);
    return table[0].name;
  };

  for (int b = 1; b <= 255; ++b) {
    SCOPED_TRACE(b);
    const std::string name = enter({std::string(1, static_cast<char>(b))});
    ASSERT_EQ(name.size(), 3u);
    // A byte of 128 or more is no UTF-8 on its own and is skipped; Backspace, the full stop,
    // Enter and Space edit the name; every other byte is a character of the name, kept as it is
    // for the file (drawn as nothing where the font has no glyph).
    const bool editing = b == 8 || b == '.' || b == 13 || b == ' ';
    const bool kept = b < 128 && !editing;
    EXPECT_EQ(name, kept ? std::string(1, static_cast<char>(b)) + "__" : std::string("___"));
  }

  struct Case {
    std::vector<std::string> texts;
    std::string stored;
  };
  const Case cases[] = {
      {{"\xC3\x84", "\xE2\x82\xAC", "o"}, "\xC4\xACo"},    // two and three bytes
      {{"\xC3\x84\xE2\x82\xAC" "o"}, "\xC4\xACo"},       // all three in one event
      {{"\xF0\x9F\x98\x80"}, std::string("\0__", 3)},     // four bytes: U+1F600
      {{"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}, "\xE5,\x9E"},  // three characters in one event
      {{"\xC3", "\x84", "\xE2\x82"}, "___"},              // cut-off sequences
      {{"\xC0\xAF", "\xED\xA0\x80"}, std::string("/\0_", 3)},  // overlong '/', a surrogate
      {{"ABCDEFGH"}, "ABC"},                                 // more than the field holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(enter(c.texts), c.stored);
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(GameStatesTest, LeavingWave3BoosWhetherWonOrLostAndMakesTheShipNew) {
  struct Case {
    const char* how;
    std::function<void()> end;
    int to;
  };
  const Case cases[] = {
      {"won", [this] { clock.advance(49000); }, STATE_HIGHSCORE},
      {"lost", [] { ship()._lives = 0; }, STATE_GAMEOVER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    goTo(STATE_PLAY_WAVE3, STATE_WAVE3_INTRO);
    ship()._lives = 2;
    sounds->plays.clear();
    c.end();
    ASSERT_GE(runUntilLeft(2000), 0);
    EXPECT_EQ(current(), c.to);
    const auto boos = sounds->playsOf("Sounds\\Boo1.mp3");
    ASSERT_EQ(boos.size(), 1u);
    EXPECT_FALSE(boos[0].track);
    EXPECT_FALSE(boos[0].looped);
    EXPECT_EQ(ship()._lives, 3);
  }
  for (int wave : {STATE_PLAY_WAVE1, STATE_PLAY_WAVE2}) {
    SCOPED_TRACE(wave);
    goTo(wave, wave - 1);
    sounds->plays.clear();
    ship()._lives = 0;
    frame();
    EXPECT_EQ(sounds->countOf("Sounds\\Boo1.mp3"), 0);
  }
}

// A whole game through the flow: every wave starts in a fresh physics world with the ship in the
// centre, a full shield and no kills, keeping its lives; leaving a wave leaves no physics world,
// bodies or particles behind; after wave 3 the ship is new again.
TEST_F(GameStatesTest, TheRockTexturesOfTheFirstWaveAreMadeWhileItsIntroShows) {
  const auto ready = [] { return SpareTexturedUserData() >= TComet::SPARE_TEXTURES; };
  EXPECT_FALSE(ready()) << "made before any game was started";
  Hit(KEY_SPACE);
  frame();
  ASSERT_EQ(current(), STATE_WAVE1_INTRO);
  EXPECT_TRUE(ready());
}

TEST_F(GameStatesTest, EveryWaveStartsInAFreshWorldAndLeavesNothingBehind) {
  struct Wave {
    int play;
    std::function<void()> win;
    int after;
  };
  const Wave waves[] = {
      {STATE_PLAY_WAVE1, [this] { clock.advance(50000); }, STATE_WAVE2_INTRO},
      {STATE_PLAY_WAVE2, [] { ship()._kills = 100; }, STATE_WAVE3_INTRO},
      {STATE_PLAY_WAVE3, [this] { clock.advance(50000); }, STATE_HIGHSCORE},
  };
  Hit(KEY_SPACE);
  frame();
  ASSERT_EQ(current(), STATE_WAVE1_INTRO);
  int lives = 3;
  for (const Wave& wave : waves) {
    SCOPED_TRACE(wave.play);
    Hit(KEY_SPACE);
    frame();
    ASSERT_EQ(current(), wave.play);
    ASSERT_NE(physicsWorld, nullptr);
    EXPECT_NE(shipBody, nullptr);
    EXPECT_EQ(ship()._lives, lives);
    EXPECT_EQ(ship()._kills, 0);
    EXPECT_EQ(ship().Shield.percentage, 100);
    const b2World* fresh = physicsWorld.get();

    // Fly and fire for two seconds: comets, shots and the engine trail fill the world. The
    // shield is kept up, so that no comet takes a life meanwhile.
    Input().pressKey(KEY_UP);
    for (int i = 0; i < 170; ++i) {
      if (i % 20 == 0) Hit(KEY_SPACE);
      ship().Shield.percentage = 100;
      frame();
    }
    Input().releaseKey(KEY_UP);
    ASSERT_EQ(current(), wave.play);
    ASSERT_EQ(ship()._lives, lives);
    EXPECT_EQ(physicsWorld.get(), fresh);
    EXPECT_GT(physicsWorld->GetBodyCount(), 5);
    EXPECT_GT(particleList.count(), 0);

    // A life lost in every wave but the last carries over; kills and shield do not.
    if (wave.play != STATE_PLAY_WAVE3) lives = --ship()._lives;
    ship()._kills = 40;
    ship().Shield.percentage = 10;
    wave.win();
    ASSERT_GE(runUntilLeft(1000), 0);
    ASSERT_EQ(current(), wave.after);
    EXPECT_EQ(physicsWorld, nullptr);
    EXPECT_EQ(shipBody, nullptr);
    EXPECT_TRUE(world->ObjectList.empty());
    EXPECT_TRUE(world->bodyList.empty());
    EXPECT_TRUE(particleList.empty());
  }
  EXPECT_EQ(ship()._lives, 3);
  EXPECT_EQ(ship()._kills, 0);
  EXPECT_EQ(ends, 0);
}

}  // namespace
