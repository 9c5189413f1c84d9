// The start values of new comets: where each edge puts them and how they move, the order of the
// random draws, the one array that every call refills, and the speeds taken from the settings.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/Globals.h"
#include "physics/Settings.h"
#include "base/Random.h"
#include "waves/RandWave1.h"
#include "waves/RandWave2.h"
#include "waves/RandWave3.h"

namespace {

using Values = TRandomizer::Values;

// The largest value below 1 that a uniform draw in [0, 1) can give.
const double ALMOST_ONE = std::nextafter(1.0, 0.0);

// One call of EdgeEntry: the edge, the three uniform draws it takes, and the four values expected
// as x, y, x speed and y speed.
struct EntryCase {
  const char* name;
  int edge;
  double r1, r2, r3;
  Values expected;
};

TEST(RandomizerEdges, EachEdgePlacesTheCometOnItAndSendsItInward) {
  // For example, on the right edge r1 0.5 puts the comet at the edge's middle, y 0, and r1 0 at
  // its lowest, y -30, always with x 40 and moving left.
  const EntryCase cases[] = {
      {"right, middle, full speed", TRandomizer::RIGHT, 0.5, 0, 0.5, {40, 0, -30, 0}},
      {"right, lowest, widest drift", TRandomizer::RIGHT, 0, 0, 0, {40, -30, -30, -7.5f}},
      {"top, left end", TRandomizer::TOP, 0, 0.5, 0, {-40, 30, 0, -30}},
      {"left, middle", TRandomizer::LEFT, 0.5, 0, 0.5, {-40, 0, 30, 0}},
      {"bottom, middle", TRandomizer::BOTTOM, 0.5, 0, 0, {0, -30, -7.5f, 30}},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // EdgeEntry takes its draws as arguments, so placement is checked without the generator.
    const Values v = TRandomizer::EdgeEntry(c.edge, c.r1, c.r2, c.r3);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v[i], c.expected[i]) << "index " << i;
  }
}

TEST(RandomizerEdges, InwardSpeedNearOneIsTinyButNeverZero) {
  struct Case {
    int edge;
    int index;  // the inward velocity component
    int sign;   // its direction
  };
  for (const Case c : {Case{TRandomizer::RIGHT, 2, -1}, Case{TRandomizer::LEFT, 2, 1},
                       Case{TRandomizer::TOP, 3, -1}, Case{TRandomizer::BOTTOM, 3, 1}}) {
    SCOPED_TRACE("edge " + std::to_string(c.edge));
    // Draws just below 1 must still give an inward speed that is not zero and points inward, so
    // every comet enters the screen.
    const Values v = TRandomizer::EdgeEntry(c.edge, ALMOST_ONE, ALMOST_ONE, ALMOST_ONE);
    EXPECT_NE(v[c.index], 0.0f);
    EXPECT_EQ(std::signbit(v[c.index]), c.sign < 0);
    EXPECT_LT(std::abs(v[c.index]), 1e-9f);
  }
}

TEST(RandomizerSettings, SpeedsFollowTheGlobalSettingsAtEveryCall) {
  // The speeds come from the global settings each time EdgeEntry is called, so changing a field
  // between calls changes the next result.
  settings = std::make_unique<TSettings>();
  settings->cometXSpeed = 60;
  settings->cometYSpeed = 2;
  // With the second draw at 0 the x speed is the full cometXSpeed, -60 inward; the third draw just
  // below 1 gives a y drift close to 3.
  const Values fast = TRandomizer::EdgeEntry(TRandomizer::RIGHT, 0.5, 0, 1 - 1e-9);
  EXPECT_FLOAT_EQ(fast[2], -60);
  EXPECT_NEAR(fast[3], 3, 1e-6);
  settings->cometXSpeed = 10;
  EXPECT_FLOAT_EQ(TRandomizer::EdgeEntry(TRandomizer::TOP, 0.5, 0.5, 0)[3], -10);
  // With no settings object, the right edge's full speed falls back to -30.
  settings.reset();
  // Without settings the defaults apply.
  EXPECT_FLOAT_EQ(TRandomizer::EdgeEntry(TRandomizer::RIGHT, 0.5, 0, 0.5)[2], -30);
}

TEST(RandWaves, EveryCallRefillsTheSameArray) {
  RandWave1 one;
  RandWave2 two;
  RandWave3 three;
  for (TRandomizer* r : {static_cast<TRandomizer*>(&one), static_cast<TRandomizer*>(&two),
                         static_cast<TRandomizer*>(&three)}) {
    // Randomize returns a reference to _vec, which the next call overwrites, so a copy is taken to
    // keep the first values.
    const Values& first = r->Randomize();
    const Values kept = first;
    const Values& second = r->Randomize();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(&first, &r->_vec);
    EXPECT_NE(first, kept) << "the first call's values are gone";
  }
}

TEST(RandWaves, WavesOneAndTwoDrawPositionThenSpeedThenDriftAtTheRightEdge) {
  for (const bool waveTwo : {false, true}) {
    // Reseeding with 99 replays the same three floats, so the expected values are built from
    // exactly the draws Randomize consumes, in that order.
    SeedRnd(99);
    const double r1 = RndFloat(), r2 = RndFloat(), r3 = RndFloat();
    SeedRnd(99);
    std::unique_ptr<TRandomizer> r;
    if (waveTwo)
      r = std::make_unique<RandWave2>();
    else
      r = std::make_unique<RandWave1>();
    EXPECT_EQ(r->Randomize(), TRandomizer::EdgeEntry(TRandomizer::RIGHT, r1, r2, r3));
  }
}

TEST(RandWaves, WaveThreeDrawsTheEdgeFirstAndUsesAllFour) {
  SeedRnd(7);
  // Wave three takes the edge from Rand(1, 4) before the three floats.
  const int edge = Rand(1, 4);
  const double r1 = RndFloat(), r2 = RndFloat(), r3 = RndFloat();
  SeedRnd(7);
  RandWave3 three;
  EXPECT_EQ(three.Randomize(), TRandomizer::EdgeEntry(edge, r1, r2, r3));

  // Over many comets: each starts on one of the four borders, and moves inward across it at
  // more than 0 and at most 30 units per second, drifting sideways by less than 7.5.
  int seen[4] = {};
  for (int i = 0; i < 2000; ++i) {
    const Values& v = three.Randomize();
    float inward = 0, sideways = 0;
    // The edge is known from which coordinate sits on a border; seen[e] counts the edge that the
    // final message calls e + 1.
    if (v[0] == 40) {
      ++seen[0];
      inward = -v[2];
      sideways = v[3];
      EXPECT_TRUE(v[1] >= -30 && v[1] < 30);
    } else if (v[1] == 30) {
      ++seen[1];
      inward = -v[3];
      sideways = v[2];
      EXPECT_TRUE(v[0] >= -40 && v[0] < 40);
    } else if (v[0] == -40) {
      ++seen[2];
      inward = v[2];
      sideways = v[3];
      EXPECT_TRUE(v[1] >= -30 && v[1] < 30);
    } else if (v[1] == -30) {
      ++seen[3];
      inward = v[3];
      sideways = v[2];
      EXPECT_TRUE(v[0] >= -40 && v[0] < 40);
    } else {
      ADD_FAILURE() << "not on a border: " << v[0] << ", " << v[1];
    }
    // The inward speed must be above 0 and at most 30, and the drift within ±7.5.
    EXPECT_TRUE(inward > 0 && inward <= 30) << inward;
    EXPECT_TRUE(sideways >= -7.5f && sideways < 7.5f) << sideways;
  }
  // 2000 comets over four edges average 500 each; more than 400 on each shows that every edge is
  // drawn.
  for (int e = 0; e < 4; ++e) EXPECT_GT(seen[e], 400) << "edge " << e + 1;
}

}  // namespace
