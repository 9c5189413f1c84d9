// Tests of what a wave in play draws and does: the whole game started in process (display under
// the offscreen driver, images, globals, the renderer) on a virtual clock with a fixed seed and a
// sound engine that records what is played. StartUp runs once per test program; each test gets
// a fresh physics world with its walls and the ship's body, no stars and no particles.
#pragma once

#include <gtest/gtest.h>

#include "platform/loop/Clock.h"

class RecordingSoundEngine;
class THumanPlayer;

class StartedGameTest : public ::testing::Test {
 protected:
  static constexpr double START_MS = 200000;
  static constexpr double FRAME_MS = 1000.0 / 85.0;
  static constexpr int SEED = 4711;

  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static THumanPlayer& ship();
  /// One drawn frame as the play states draw it: clear, then the renderer.
  static void drawFrame(int countDown, int displayTime, int hits);

  static VirtualClock clock;
  static RecordingSoundEngine* sounds;  ///< owned by the global soundEngine
};
