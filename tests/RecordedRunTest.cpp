// The score that the closing line of a recorded or replayed run tells, followed through a game
// and the attract loop after it.
#include "replay/RecordedRun.h"

#include <gtest/gtest.h>

#include "app/Globals.h"
#include "fsm/StateIds.h"
#include "harness/GameRun.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "platform/input/Input.h"

namespace {

TEST(LastGameScoreTest, AGamesScoreIsKeptThroughTheTableAndTheAttractLoopAfterIt) {
  GameRunOptions options;
  options.openGraphics = false;
  TGameRun run(std::move(options));
  TLastGameScore last;
  auto step = [&] {
    run.step();
    last.frameDone();
  };
  // Frames, with `key` tapped before each, until the state is `state`; false when it never came.
  auto until = [&](int state, int key = 0) {
    for (int frame = 0; frame < 85 * 120 && run.state() != state; ++frame) {
      if (key != 0) {
        Input().pressKey(key);
        Input().releaseKey(key);
      }
      step();
    }
    return run.state() == state;
  };

  ASSERT_TRUE(until(STATE_PLAY_WAVE1, KEY_SPACE));
  score = 120;  // as the shots of a wave would have scored
  step();
  EXPECT_EQ(last.score(), 120) << "the game in play";
  gameField->human()->_lives = 0;
  ASSERT_TRUE(until(STATE_GAMEOVER));
  EXPECT_EQ(last.score(), 120);
  // A place in the table; Escape leaves it without a name, and the running score goes to 0.
  ASSERT_TRUE(until(STATE_HIGHSCORE));
  ASSERT_TRUE(until(STATE_INTRO, KEY_ESCAPE));
  EXPECT_EQ(score, 0);
  EXPECT_EQ(last.score(), 120) << "on the title after the game";
  // Left alone, the title gives way to the credits, and then to the table.
  ASSERT_TRUE(until(STATE_CREDITS));
  ASSERT_TRUE(until(STATE_HIGHSCORE));
  step();
  EXPECT_EQ(last.score(), 120) << "the attract loop's table";

  ASSERT_TRUE(until(STATE_INTRO, KEY_ESCAPE));
  ASSERT_TRUE(until(STATE_WAVE1_INTRO, KEY_SPACE));
  EXPECT_EQ(last.score(), 0) << "a new game in play";
  Input().releaseAll();
  FlushKeys();
}

}  // namespace
