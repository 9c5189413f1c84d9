// A wave's world for tests: the globals that play needs (settings, playfield with the player's
// ship, physics world), a virtual clock, a fixed seed, and a sound engine that records what is
// played. Frames run as the play states run them: playfield update, then one physics step.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/loop/Clock.h"
#include "support/RecordingSoundEngine.h"

#include <box2d/b2_math.h>

class b2Body;
class THumanPlayer;

/// A shot like the player's, at `at` flying at `velocity`, in the physics world.
b2Body* ShootAsThePlayer(b2Vec2 at, b2Vec2 velocity);

class PlayWorldTest : public ::testing::Test {
 protected:
  static constexpr double START_MS = 100000;
  static constexpr double FRAME_MS = 1000.0 / 85.0;

  void SetUp() override;
  void TearDown() override;

  /// One frame of a wave: the playfield's update, then the physics step.
  void frame();
  /// The bodies of the engine world whose tag has this kind.
  static std::vector<b2Body*> bodiesOfKind(const std::string& kind);
  THumanPlayer& ship();

  VirtualClock clock{START_MS};
  RecordingSoundEngine* sounds = nullptr;  ///< owned by the global soundEngine
};
