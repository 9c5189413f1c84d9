// The game run under control: recorded input lands at its frames, and the same seed with the
// same input plays the same game, down to the position of every body.
#include "harness/GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameStateHash.h"
#include "fsm/StateIds.h"
#include "harness/Autopilot.h"
#include "harness/InputScript.h"
#include "platform/input/Input.h"
#include "support/AllocationCount.h"

namespace {

struct Outcome {
  GameRunTotals totals;
  std::uint64_t bodies = 0;
  std::uint64_t game = 0;  ///< HashGameState at the end, as a recording and its replay print it
  int state = 0;
};

Outcome Play(int seed, TInputSource& input, int frames) {
  GameRunOptions options;
  options.seed = seed;
  TGameRun run(std::move(options));
  run.setInput(&input);
  run.runUntil(frames);
  return {run.totals(), HashBodies(), HashGameState(), run.state()};
}

// Starts a game from the title, skips the wave intro and flies: turns, thrusts, fires.
TInputScript FlyingScript() {
  TInputScript script;
  script.tap(90, KEY_SPACE).tap(200, KEY_SPACE);
  script.press(300, KEY_SPACE).press(300, KEY_UP).press(330, KEY_LEFT).release(420, KEY_LEFT);
  script.release(460, KEY_UP).press(500, KEY_RIGHT).release(560, KEY_RIGHT);
  script.press(600, KEY_DOWN).release(640, KEY_DOWN).release(900, KEY_SPACE);
  return script;
}

constexpr int FLYING_FRAMES = 1000;

// Two runs ended alike: the same score, kills and deaths, every body where the other's is, and
// the same positions frame by frame on the way.
void ExpectTheSameGame(const Outcome& a, const Outcome& b) {
  EXPECT_EQ(a.totals.score, b.totals.score);
  EXPECT_EQ(a.totals.kills, b.totals.kills);
  EXPECT_EQ(a.totals.deaths, b.totals.deaths);
  EXPECT_EQ(a.bodies, b.bodies);
  EXPECT_EQ(a.game, b.game);
  EXPECT_EQ(a.totals.trace, b.totals.trace);
}

}  // namespace

TEST(InputScriptTest, FeedsEachEventBeforeItsFrameAndOnlyOnce) {
  Input().releaseAll();
  FlushKeys();
  TInputScript script;
  script.press(3, KEY_UP).release(5, KEY_UP).tap(4, KEY_SPACE).type(2, "AB\r");
  script.press(4, KEY_ENTER);
  EXPECT_EQ(script.length(), 6);

  struct Expect {
    int frame;
    bool up, space;
    int upHits, spaceHits;
    std::vector<int> chars;
  };
  const Expect table[] = {
      {0, false, false, 0, 0, {}},
      {2, false, false, 0, 0, {'A'}},
      {3, true, false, 1, 0, {'B'}},
      {4, true, true, 0, 1, {'\r', KEY_ENTER}},  // Enter pressed is Enter typed too
      {5, false, false, 0, 0, {}},
      {9, false, false, 0, 0, {}},
  };
  int frame = 0;
  for (const Expect& e : table) {
    for (; frame <= e.frame; ++frame) script.feed(frame);
    SCOPED_TRACE(e.frame);
    EXPECT_EQ(KeyDown(KEY_UP), e.up);
    EXPECT_EQ(KeyDown(KEY_SPACE), e.space);
    EXPECT_EQ(KeyHit(KEY_UP), e.upHits);
    EXPECT_EQ(KeyHit(KEY_SPACE), e.spaceHits);
    std::vector<int> typed;
    while (int c = GetChar()) typed.push_back(c);
    EXPECT_EQ(typed, e.chars);
  }
  Input().releaseAll();
  FlushKeys();
}

TEST(GameRunTest, SameSeedAndScriptPlayTheSameGame) {
  TInputScript first = FlyingScript(), second = FlyingScript();
  const Outcome a = Play(7, first, FLYING_FRAMES);
  const Outcome b = Play(7, second, FLYING_FRAMES);

  // The script really started a game and the ship flew in it.
  ASSERT_EQ(a.state, STATE_PLAY_WAVE1);
  EXPECT_EQ(a.totals.entered[STATE_PLAY_WAVE1], 1);
  EXPECT_EQ(a.totals.frames, FLYING_FRAMES);
  EXPECT_NE(a.bodies, 0u);

  ExpectTheSameGame(a, b);
  EXPECT_EQ(a.totals.entered, b.totals.entered);
}

TEST(GameRunTest, AnotherSeedOrOtherKeysPlayAnotherGame) {
  TInputScript base = FlyingScript(), reseeded = FlyingScript(), changed = FlyingScript();
  changed.press(700, KEY_LEFT);
  const Outcome a = Play(7, base, FLYING_FRAMES);
  const Outcome b = Play(8, reseeded, FLYING_FRAMES);
  const Outcome c = Play(7, changed, FLYING_FRAMES);
  EXPECT_NE(a.bodies, b.bodies);
  EXPECT_NE(a.totals.trace, b.totals.trace);
  EXPECT_NE(a.bodies, c.bodies);
  EXPECT_NE(a.game, c.game);
}

TEST(GameRunTest, AutopilotGamesRepeat) {
  // Past the first wave and a few deaths: shots, kills, comets broken and replaced, respawns.
  constexpr int FRAMES = 85 * 75;
  TAutopilot firstPilot, secondPilot;
  const Outcome a = Play(3, firstPilot, FRAMES);
  const Outcome b = Play(3, secondPilot, FRAMES);

  EXPECT_EQ(firstPilot.gamesStarted(), 1);
  EXPECT_GT(a.totals.kills, 0);
  EXPECT_GT(a.totals.entered[STATE_PLAY_WAVE2], 0);
  ExpectTheSameGame(a, b);
}

TEST(GameRunTest, LeavesNoFileAndTheFolderAsItWas) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::path during;
  {
    TAutopilot pilot;
    TGameRun run;
    during = std::filesystem::current_path();
    run.setInput(&pilot);
    run.runUntil(10);
    EXPECT_NE(during, before);
  }
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_FALSE(std::filesystem::exists(during));
}

TEST(GameRunTest, SteadyAutopilotPlayAllocatesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "allocations are counted in the plain build";
#else
  // Shots, comets shot to splinters, explosions, sounds and new comets, frame after frame, from
  // a second into the first wave on.
  constexpr int STEADY_AFTER = 85;
  constexpr int FRAMES_COUNTED = 1200;
  TGameRun run;
  TAutopilot pilot;
  run.setInput(&pilot);
  int inPlay = 0, counted = 0, allocating = 0;
  while (counted < FRAMES_COUNTED && run.frame() < 20000 && !run.ended()) {
    const int state = run.state();
    const bool playing = state == STATE_PLAY_WAVE1 || state == STATE_PLAY_WAVE2 ||
                         state == STATE_PLAY_WAVE3;
    inPlay = playing ? inPlay + 1 : 0;
    run.feedInput();
    if (inPlay > STEADY_AFTER) StartCountingAllocations();
    run.playFrame();
    const long allocations = StopCountingAllocations();
    run.account();
    // Only frames that stay in play: the first frame of the next state may build its screen.
    if (inPlay > STEADY_AFTER && run.state() == state) {
      ++counted;
      if (allocations > 0) {
        ++allocating;
        ADD_FAILURE() << allocations << " allocations in frame " << run.frame() - 1;
      }
    }
    if (allocating > 5) break;
  }
  EXPECT_EQ(counted, FRAMES_COUNTED);
  EXPECT_GT(run.totals().kills, 0) << "the counted play shot nothing";
#endif
}
