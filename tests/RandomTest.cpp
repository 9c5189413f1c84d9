/*
 * Checks the seeded generator behind SeedRnd, RndFloat, Rnd and Rand: one seed always replays one
 * sequence, RndFloat stays in [0, 1), Rnd gives a half-open range and Rand a closed one whichever
 * bound comes first, and Rand spans the whole int range. Every test shares the one global
 * generator, so each reseeds before it draws.
 */
#include "base/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

namespace {

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
  // All three functions go into one vector of doubles, so a single comparison checks the sequence
  // of each of them.
  auto draw = [](int seed) {
    SeedRnd(seed);
    std::vector<double> values;
    for (int i = 0; i < 5; ++i) {
      values.push_back(RndFloat());
      values.push_back(Rnd(-3, 7));
      values.push_back(Rand(1, 1000));
    }
    return values;
  };
  const std::vector<double> first = draw(42);
  EXPECT_EQ(draw(42), first);
  EXPECT_NE(draw(43), first);
  // RndSeed reports the seed set last, here 43 from the final call of draw.
  EXPECT_EQ(RndSeed(), 43);
}

TEST(RandomTest, RndFloatStaysInZeroToOneAndSpreadsOverIt) {
  SeedRnd(1);
  double low = 1, high = 0, sum = 0;
  const int draws = 100000;
  for (int i = 0; i < draws; ++i) {
    const double v = RndFloat();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    low = std::min(low, v);
    high = std::max(high, v);
    sum += v;
  }
  // Over 100000 draws the extremes should lie within 0.001 of both ends and the mean near 0.5;
  // values bunched in part of the interval would fail.
  EXPECT_LT(low, 0.001);
  EXPECT_GT(high, 0.999);
  EXPECT_NEAR(sum / draws, 0.5, 0.01);
}

TEST(RandomTest, RndGivesLowUpToButExcludingHighInEitherOrder) {
  struct Case {
    double a, b, low, high;
  };
  const Case cases[] = {{2, 5, 2, 5}, {5, 2, 2, 5}, {-3, -1, -3, -1}, {-1, -3, -3, -1},
                        {-0.5, 0.5, -0.5, 0.5}, {0.1, 0.4, 0.1, 0.4}};
  SeedRnd(7);
  for (const Case& c : cases) {
    // Each starts at the opposite bound, so the first draw always moves it.
    double seenLow = c.high, seenHigh = c.low;
    for (int i = 0; i < 20000; ++i) {
      const double v = Rnd(c.a, c.b);
      ASSERT_GE(v, c.low) << c.a << ", " << c.b;
      ASSERT_LT(v, c.high) << c.a << ", " << c.b;
      seenLow = std::min(seenLow, v);
      seenHigh = std::max(seenHigh, v);
    }
    const double span = c.high - c.low;
    // Each end of the range must be approached within 1% of its span, for example within 0.03 for
    // 2 to 5.
    EXPECT_LT(seenLow - c.low, span * 0.01) << c.a << ", " << c.b;
    EXPECT_LT(c.high - seenHigh, span * 0.01) << c.a << ", " << c.b;
  }
  // Equal bounds give exactly that value.
  EXPECT_EQ(Rnd(4, 4), 4.0);
}

TEST(RandomTest, RandGivesEveryWholeNumberFromLowToHighInEitherOrder) {
  struct Case {
    int a, b, low, high;
  };
  const Case cases[] = {{1, 6, 1, 6}, {6, 1, 1, 6}, {-2, 2, -2, 2}, {2, -2, -2, 2}, {3, 3, 3, 3}};
  SeedRnd(11);
  for (const Case& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = Rand(c.a, c.b);
      ASSERT_GE(v, c.low) << c.a << ", " << c.b;
      ASSERT_LE(v, c.high) << c.a << ", " << c.b;
      seen.insert(v);
    }
    // Every whole number must turn up: 1 to 6 gives 6 values, and 3 to 3 gives one.
    EXPECT_EQ(static_cast<int>(seen.size()), c.high - c.low + 1) << c.a << ", " << c.b;
  }
}

TEST(RandomTest, RandCoversTheWholeIntRangeWithoutOverflow) {
  SeedRnd(3);
  bool negative = false, positive = false;
  for (int i = 0; i < 100; ++i) {
    // The bounds are reversed and span INT_MIN to INT_MAX, a width that does not fit in an int;
    // seeing draws of both signs shows the whole range is used.
    const int v = Rand(INT_MAX, INT_MIN);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative);
  EXPECT_TRUE(positive);
}

}  // namespace
