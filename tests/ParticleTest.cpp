// Particles: their flight, colour and fade over a life, the end conditions, bursts, group
// passes, and the pooled list that holds them in creation order.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "app/Globals.h"
#include "platform/graphics/Graphics.h"
#include "base/Random.h"
#include "render/Particle.h"
#include "render/ParticleList.h"
#include "support/RenderFixture.h"

namespace {

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    particleList.clear();
    // The fixed seed makes EmitParticles draw the same lives, speeds and angles on every run, so
    // the burst test's spread checks are repeatable.
    SeedRnd(11);
  }
  // Clearing the shared global list after each test keeps one test's particles out of the next
  // one's counts and walks.
  void TearDown() override { particleList.clear(); }

  // What a drawing screen does once per frame with group 0.
  static void Frame() {
    // The update comes first and the render second. The first test shows why: a particle that ends
    // on an update is still counted until RenderParticles drops it.
    UpdateParticles(0, 0, 0, 0, 0);
    RenderParticles(0);
  }

  // This collects pointers in forEach order. Tests compare these vectors to check both which
  // particles remain and that creation order is kept.
  static std::vector<TParticle*> Walk() {
    std::vector<TParticle*> order;
    particleList.forEach([&](TParticle& p) { order.push_back(&p); });
    return order;
  }

  // The image is never set in this fixture. Flight, colour and list logic need no picture.
  TImagePtr image;
};

}  // namespace

TEST_F(ParticleTest, TrailAndDustStepTheirColourAndFadeOverTheirLife) {
  struct Case {
    const char* what;
    int r, g, b, tr, tg, tb, life;
    int dr, dg, db;
    float dAlpha;
    int lastRed;  // red after the final update, at which the particle ends
  };
  // Each step matches (start - target) / life rounded down. For dust, (255 - 10) / 30 = 8 on red
  // and (200 - 10) / 30 = 6 on green. dAlpha is 1 / life.
  const Case cases[] = {
      {"engine trail", 255, 0, 0, 0, 0, 0, 50, 5, 0, 0, 0.02f, 5},
      {"dust", 255, 200, 200, 10, 10, 10, 30, 8, 6, 6, 1.0f / 30, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    particleList.clear();
    AddParticle(12, -7, image, c.life, true, 0, 0, false, 0, c.r, c.g, c.b, c.tr, c.tg, c.tb, 0);
    ASSERT_EQ(ParticleCount(), 1);
    const TParticle& p = *particleList.first();
    for (int frame = 1; frame < c.life; ++frame) {
      Frame();
      ASSERT_EQ(ParticleCount(), 1) << "gone early, after update " << frame;
      EXPECT_EQ(p._r, c.r - frame * c.dr);
      EXPECT_EQ(p._g, c.g - frame * c.dg);
      EXPECT_EQ(p._B, c.b - frame * c.db);
      EXPECT_NEAR(p._alpha, 1 - frame * c.dAlpha, 1e-4);
      // A particle whose red equals its target red ends, as the last removal case shows, so red
      // must stay off the target until the final update.
      EXPECT_NE(p._r, c.tr);
      // Speed 0: it stays where it was made.
      EXPECT_FLOAT_EQ(p._X, 12);
      EXPECT_FLOAT_EQ(p._Y, -7);
    }
    // This is update number life. For the trail, red goes to 255 - 50 * 5 = 5, and for dust to 255
    // - 30 * 8 = 15. The particle ends here but is only removed by the render that follows.
    UpdateParticles(0, 0, 0, 0, 0);
    EXPECT_EQ(p._r, c.lastRed);
    RenderParticles(0);
    EXPECT_EQ(ParticleCount(), 0) << "still there after " << c.life << " updates";
  }
}

TEST_F(ParticleTest, FliesStraightInItsDirection) {
  struct Case {
    int angle;
    float speed;
    float dx, dy;
  };
  // The expected steps fit dx = speed * sin(angle) and dy = -speed * cos(angle). For 45 degrees at
  // speed sqrt(2), that is (1, -1) per frame.
  const Case cases[] = {
      {90, 1.5f, 1.5f, 0},   // right
      {0, 2, 0, -2},         // up the screen
      {180, 1, 0, 1},        // down
      {270, 1, -1, 0},       // left
      {45, std::sqrt(2.0f), 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    particleList.clear();
    AddParticle(0, 0, image, 100, false, c.angle, c.speed, false, 0, 255, 0, 0, 0, 0, 0, 0);
    const TParticle& p = *particleList.first();
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_EQ(ParticleCount(), 1);
    EXPECT_NEAR(p._X, 3 * c.dx, 1e-4);
    EXPECT_NEAR(p._Y, 3 * c.dy, 1e-4);
    EXPECT_FLOAT_EQ(p._alpha, 1);  // fade off
  }
}

TEST_F(ParticleTest, FinishedParticlesAreRemovedAtTheNextRenderWithoutBeingDrawn) {
  struct Case {
    const char* what;
    float x, y;
    int angle;
    float speed;
    int r, tr;
    bool removed;
  };
  // One frame at speed 1 takes 399.5 to 400.5, which is removed, and 399 to exactly 400, which is
  // kept. So the bounds are 400 in x and 300 in y, with the limit itself still inside.
  const Case cases[] = {
      {"crosses x = 400.5", 399.5f, 0, 90, 1, 255, 0, true},
      {"reaches x = 400", 399, 0, 90, 1, 255, 0, false},
      {"crosses x = -400.5", -399.5f, 0, 270, 1, 255, 0, true},
      {"crosses y = 300.5", 0, 299.5f, 180, 1, 255, 0, true},
      {"crosses y = -300.5", 0, -299.5f, 0, 1, 255, 0, true},
      {"negative speed", 0, 0, 0, -1, 255, 0, true},
      {"start red is the target red", 0, 0, 0, 0, 100, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    particleList.clear();
    AddParticle(c.x, c.y, image, 100, false, c.angle, c.speed, false, 0, c.r, 0, 0, c.tr, 0, 0,
                0);
    Frame();
    EXPECT_EQ(ParticleCount(), c.removed ? 0 : 1);
  }
}

TEST_F(ParticleTest, LifeOfOneIsNeverDrawnAndLifeBelowOneIsTakenAsOne) {
  // Lives of 0 and -5 are stored as 1. The particle then ends on its first update and is gone
  // before it is drawn.
  for (const int life : {1, 0, -5}) {
    SCOPED_TRACE(life);
    particleList.clear();
    AddParticle(0, 0, image, life, true, 0, 0, false, 0, 255, 255, 255, 0, 0, 0, 0);
    EXPECT_EQ(particleList.first()->_maxDistance, 1);
    Frame();
    EXPECT_EQ(ParticleCount(), 0);
  }
}

TEST_F(ParticleTest, BurstFliesOutEverywhereWithLivesAndSpeedsInTheirRanges) {
  struct Case {
    int life;
    float speed;
    int minLife, maxLife;
    float minSpeed, maxSpeed;
  };
  // The life and speed columns are the bounds this test holds each particle of a 100-particle
  // burst to.
  const Case cases[] = {
      {200, 0, 191, 470, 0.08f, 1.5f},
      {50, 0, 41, 110, 0.08f, 1.5f},
      {30, 2, 21, 62, 0.16f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.life);
    particleList.clear();
    EmitParticles(0, 0, image, 100, c.life, c.speed, false, 0, 255, 255, 255, 0, 0, 0);
    ASSERT_EQ(ParticleCount(), 100);
    std::set<int> quadrants;
    int shortest = 1000, longest = 0;
    particleList.forEach([&](TParticle& p) {
      EXPECT_GE(p._maxDistance, c.minLife);
      EXPECT_LE(p._maxDistance, c.maxLife);
      shortest = std::min(shortest, p._maxDistance);
      longest = std::max(longest, p._maxDistance);
      const double speed = std::hypot(p._dx, p._dy);
      EXPECT_GE(speed, c.minSpeed - 1e-5);
      EXPECT_LT(speed, c.maxSpeed + 1e-5);
      EXPECT_GE(p._angle, 0);
      EXPECT_LE(p._angle, 359);
      // Angles run from 0 to 359, so dividing by 90 gives quadrants 0 to 3. All four must appear.
      quadrants.insert(p._angle / 90);
      EXPECT_FALSE(p._fade);
    });
    EXPECT_EQ(quadrants.size(), 4u);
    // The lives spread over most of their range.
    EXPECT_LT(shortest, c.minLife + (c.maxLife - c.minLife) / 4);
    EXPECT_GT(longest, c.maxLife - (c.maxLife - c.minLife) / 4);

    // Sparks keep full alpha while they fly.
    for (int i = 0; i < 10; ++i) Frame();
    particleList.forEach([](TParticle& p) { EXPECT_FLOAT_EQ(p._alpha, 1); });
  }
}

TEST_F(ParticleTest, GroupPassesTouchOnlyTheirGroupAndCountCoversAll) {
  AddParticle(0, 0, image, 100, false, 90, 1, false, 0, 255, 0, 0, 0, 0, 0, 0);
  AddParticle(0, 0, image, 100, false, 90, 1, false, 1, 255, 0, 0, 0, 0, 0, 0);
  AddParticle(0, 0, image, 100, false, 90, 1, false, 2, 255, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(ParticleCount(), 3);  // none rendered yet

  // Only group 1 moves. Its particle, second in creation order, goes from X 0 to 1, and the other
  // two stay at 0.
  UpdateParticles(1, 0, 0, 0, 0);
  const std::vector<TParticle*> all = Walk();
  EXPECT_FLOAT_EQ(all[0]->_X, 0);
  EXPECT_FLOAT_EQ(all[1]->_X, 1);
  EXPECT_FLOAT_EQ(all[2]->_X, 0);

  // Offsets and acceleration of the update reach the particle.
  UpdateParticles(2, 10, 20, 0.5f, -1);
  EXPECT_FLOAT_EQ(all[2]->_X, 0 + 1.5f + 10);
  EXPECT_NEAR(all[2]->_Y, -1 + 20, 1e-5);

  // This removes group 1 only, and the remaining two keep their relative order.
  DestroyParticles(1);
  EXPECT_EQ(Walk(), (std::vector<TParticle*>{all[0], all[2]}));
  EXPECT_EQ(ParticleCount(), 2);
}

TEST_F(ParticleTest, RemovingDuringAPassStillVisitsTheRest) {
  // Finished particles side by side, between live ones: each must go in one pass.
  const int lives[] = {1, 1, 1, 100, 1, 100, 1, 1};
  for (const int life : lives) {
    AddParticle(0, 0, image, life, false, 0, 0, false, 0, 255, 0, 0, 0, 0, 0, 0);
  }
  const std::vector<TParticle*> before = Walk();
  Frame();
  EXPECT_EQ(Walk(), (std::vector<TParticle*>{before[3], before[5]}));

  // Emptying the list must leave both ends null, not dangling.
  DestroyParticles(0);
  EXPECT_EQ(ParticleCount(), 0);
  EXPECT_EQ(particleList.first(), nullptr);
  EXPECT_EQ(particleList.last(), nullptr);
}

TEST_F(ParticleTest, SlotsAreReusedAndCreationOrderKept) {
  for (int i = 0; i < 3; ++i) {
    AddParticle(static_cast<float>(i), 0, image, 100, false, 0, 0, false, 0, 255, 0, 0, 0, 0, 0,
                0);
  }
  std::vector<TParticle*> order = Walk();
  order[1]->destroy();
  // The new particle may take the freed slot, but it comes last.
  TParticle& added =
      TParticle::Create(image, 3, 0, 0, 0, 100, false, false, 0, 255, 0, 0, 0, 0, 0, 0);
  const std::vector<TParticle*> after = Walk();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], order[0]);
  EXPECT_EQ(after[1], order[2]);
  EXPECT_EQ(after[2], &added);
  EXPECT_FLOAT_EQ(added._X, 3);

  // A busy stretch of play, then the same again: the second round finds every slot it needs.
  particleList.clear();
  std::set<TParticle*> slots;
  for (int i = 0; i < 3000; ++i) {
    slots.insert(&TParticle::Create(image, 0, 0, 0, 0, 10, false, false, 0, 255, 0, 0, 0, 0, 0,
                                    0));
  }
  particleList.clear();
  for (int i = 0; i < 3000; ++i) {
    TParticle& p =
        TParticle::Create(image, 0, 0, 0, 0, 10, false, false, 0, 255, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(slots.count(&p)) << "particle " << i << " took a new slot";
  }
}

TEST_F(ParticleTest, RotateFlagTurnsTheImageToThePositiveDirectionOfFlight) {
  struct Case {
    int angle;
    bool rotate;
    int rot;
  };
  // Rotation follows the angle only when rotate is set and the angle is above 0. 120 gives 120,
  // while 0 and -30 give 0.
  const Case cases[] = {{120, true, 120}, {120, false, 0}, {0, true, 0}, {-30, true, 0}};
  for (const Case& c : cases) {
    particleList.clear();
    TParticle& p = TParticle::Create(image, 0, 0, c.angle, 1, 100, false, c.rotate, 0, 255, 0, 0,
                                     0, 0, 0, 0.5f);
    EXPECT_EQ(p._rot, c.rot) << "angle " << c.angle << " rotate " << c.rotate;
  }
}

TEST_F(ParticleTest, RenderingLeavesTheDrawingStateAtItsDefaults) {
  AddParticle(0, 0, image, 100, true, 45, 1, true, 0, 200, 100, 50, 0, 0, 0, 0);
  // SHADEBLEND is set before the frame, yet MASKBLEND is expected after it. Rendering sets the
  // defaults rather than bringing back what was set before.
  SetBlend(SHADEBLEND);
  Frame();
  ASSERT_EQ(ParticleCount(), 1);
  int r, g, b;
  GetColor(r, g, b);
  float sx, sy;
  GetScale(sx, sy);
  EXPECT_EQ(GetBlend(), MASKBLEND);
  EXPECT_FLOAT_EQ(GetAlpha(), 1);
  EXPECT_FLOAT_EQ(GetRotation(), 0);
  EXPECT_FLOAT_EQ(sx, 1);
  EXPECT_FLOAT_EQ(sy, 1);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 255);
}

namespace {

// A particle of a 4 x 4 white image drawn on a black frame, read back from the GL frame.
class ParticleRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    particleList.clear();
    // A 4 x 4 rectangle is drawn and grabbed with a mid handle, so the image is centred on the
    // particle's position. The screen is then cleared and the origin set so that world (0, 0)
    // falls on pixel (400, 300).
    DrawRect(10, 10, 4, 4);
    AutoMidHandle(true);
    square = CreateImage(4, 4);
    GrabImage(square.get(), 10, 10);
    AutoMidHandle(false);
    ClearScreen();
    SetOrigin(400, 300);
  }
  void TearDown() override { particleList.clear(); }

  TImagePtr square;
};

}  // namespace

TEST_F(ParticleRenderTest, DrawsAdditivelyWithAHaloThatDoesNotFade) {
  ASSERT_TRUE(square);
  AddParticle(0, 0, square, 10, true, 0, 0, false, 0, 255, 0, 0, 0, 0, 0, 0);
  for (int i = 0; i < 4; ++i) {
    UpdateParticles(0, 0, 0, 0, 0);
    RenderParticles(0);
  }
  // Clearing here means only the fifth frame's drawing is read back.
  ClearScreen();
  UpdateParticles(0, 0, 0, 0, 0);
  RenderParticles(0);
  ASSERT_EQ(ParticleCount(), 1);

  // Five updates into a life of ten the particle is at half alpha, its red down by 125; the
  // halo, four times as large, stays at 0.3 and adds on top.
  const Rgb centre = PixelAt(400, 300);
  EXPECT_NEAR(centre[0], 130 * 0.5 + 130 * 0.3, 2);
  EXPECT_EQ(centre[1], 0);
  EXPECT_EQ(centre[2], 0);
  // Pixel 394 is 6 pixels from the centre. That is outside the 4-pixel square but inside the
  // 16-pixel halo, so only the halo's 39 shows. Pixel 390, 10 pixels off, lies beyond both.
  const Rgb halo = PixelAt(394, 300);
  EXPECT_NEAR(halo[0], 130 * 0.3, 2);
  EXPECT_EQ(PixelAt(390, 300), (Rgb{0, 0, 0}));
}
