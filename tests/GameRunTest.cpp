// The game run under control: recorded input lands at its frames, and the same seed with the
// same input plays the same game, down to the position of every body.
#include "app/GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/Autopilot.h"
#include "app/InputScript.h"
#include "platform/Input.h"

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
