// Wave 1 played through its whole 50 seconds as its play state plays it — wave update, playfield,
// physics step, renderer, frame shown — on the real world and the real renderer under the
// offscreen driver, with a virtual clock, a fixed seed and a ship that turns, thrusts and fires.
// Screenshots taken along the way are written to wave1-run/ in the test's working directory
// (the build tree).
#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "objects/Comet.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "physics/UserData.h"
#include "physics/World.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "render/Renderer.h"
#include "render/StarField.h"
#include "support/StartedGame.h"
#include "waves/WavePlay1.h"

namespace {

struct FrameCounts {
  int red = 0;        // the HUD's lettering
  int grey = 0;       // stars: dim and grey
  int coloured = 0;   // textured rock: neither grey nor pure red
};

// What kinds of pixels a region of the frame holds.
FrameCounts Count(int x, int y, int w, int h) {
  const std::vector<std::uint8_t> p = ReadPixels(x, y, w, h);
  FrameCounts c;
  for (std::size_t i = 0; i + 3 < p.size(); i += 4) {
    const int r = p[i], g = p[i + 1], b = p[i + 2];
    if (r == 0 && g == 0 && b == 0) continue;
    if (r > 150 && g < 40 && b < 40) {
      ++c.red;
    } else if (std::abs(r - g) < 8 && std::abs(g - b) < 8) {
      ++c.grey;
    } else {
      ++c.coloured;
    }
  }
  return c;
}

class WavePlay1Run : public StartedGameTest {};

TEST_F(WavePlay1Run, FiftySecondsWithAShipThatTurnsAndFires) {
  const std::filesystem::path shots = "wave1-run";
  std::filesystem::create_directories(shots);
  starField->fill(100);

  // Entering the wave, as its play state does.
  TWavePlay1 wave;
  wave._startTime = MilliSecs();
  wave._setGrav(0, 0);

  InputState& keys = Input();
  keys.pressKey(KEY_SPACE);  // fire all the time
  int frames = 0;
  int created = 0;
  int fewestComets = 1000;
  std::vector<int> screenshotsAt = {3000, 20000, 45000};
  do {
    const int ms = MilliSecs() - wave._startTime;
    // Turn left for 1.5 s, right for 1 s, thrusting for a moment every 4 s.
    const int turnPhase = ms % 2500;
    if (turnPhase < 1500) {
      keys.releaseKey(KEY_RIGHT);
      keys.pressKey(KEY_LEFT);
    } else {
      keys.releaseKey(KEY_LEFT);
      keys.pressKey(KEY_RIGHT);
    }
    if (ms % 4000 < 300)
      keys.pressKey(KEY_UP);
    else
      keys.releaseKey(KEY_UP);

    const int before = TComet::_countComets();
    wave.Update();
    const int after = TComet::_countComets();
    created += after - before;
    ASSERT_EQ(after, wave._maxComets) << "at " << ms << " ms";
    gameField->update();
    world->DoStep();
    fewestComets = std::min(fewestComets, TComet::_countComets());

    ClearScreen();
    renderer->drawField(wave._countDown, wave._displayTime, wave._hits);
    if (!screenshotsAt.empty() && ms >= screenshotsAt.front()) {
      const std::string name = "wave1-" + std::to_string(screenshotsAt.front() / 1000) + "s.png";
      ASSERT_TRUE(SaveScreenshot((shots / name).string()));
      screenshotsAt.erase(screenshotsAt.begin());

      // The HUD's red lettering along the top, stars and textured rock over the field.
      const FrameCounts hud = Count(0, 20, SCREEN_WIDTH, 40);
      EXPECT_GT(hud.red, 300) << name;
      const FrameCounts field = Count(0, 100, SCREEN_WIDTH, 500);
      EXPECT_GT(field.grey, 50) << name;
      EXPECT_GT(field.coloured, 2000) << name;
    }
    FlipScreen();
    clock.advance(FRAME_MS);
    ++frames;
  } while (wave._displayTime > 0);
  keys.releaseAll();

  // Fifty seconds at 85 frames a second.
  EXPECT_NEAR(frames, 50 * 85, 2);
  EXPECT_EQ(wave._displayTime, 0);
  EXPECT_EQ(wave._maxComets, 15);
  // Comets kept coming: the first ten, one more every ten seconds, and one for each that left.
  EXPECT_GT(created, 30);
  EXPECT_GE(fewestComets, 8) << "the field never ran empty";
  // The ship's shots scored.
  EXPECT_GT(ship()._kills, 5);
  EXPECT_GT(score, 0);
  EXPECT_TRUE(screenshotsAt.empty());
}

}  // namespace
