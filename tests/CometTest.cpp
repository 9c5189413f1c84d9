// Comets and splinters: their random outlines, spins and materials, the break into splinters
// after the step that shot a comet, the count of comets, and the texture cut to each outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include <box2d/box2d.h>

#include "app/Globals.h"
#include "objects/Comet.h"
#include "objects/HumanPlayer.h"
#include "physics/Angles.h"
#include "physics/OutlineBody.h"
#include "physics/Settings.h"
#include "physics/UserData.h"
#include "physics/World.h"
#include "base/DegreeMath.h"
#include "platform/graphics/Graphics.h"
#include "base/Random.h"
#include "render/ParticleList.h"
#include "support/PlayWorld.h"
#include "support/RenderFixture.h"

namespace {

// The distance of an outline point from the body's origin, used to bound how far points may reach.
float Radius(const TVertObj& v) { return v.vertice.Length(); }

// The comet's outline points, turned back into the direction they were made at: atan2 of the
// point divided by the comet's two base radii, in whole degrees 0..359.
std::vector<int> PointAngles(const TUserData& tag) {
  std::vector<int> angles;
  for (const TVertObj& v : tag.redVertsList) {
    // Dividing by the two base radii undoes the ellipse stretch, and the jitter scales x and y
    // alike, so it cancels in atan2. Only the angle at which the point was made is left.
    double a = ATan2(v.vertice.y / tag._yDia, v.vertice.x / tag._xDia);
    // Angles come back in -180..180 degrees and are moved up by 360, so -32 becomes 328. The -0.5
    // margin keeps a tiny negative rounding of 0 from turning into 360.
    if (a < -0.5) a += 360.0;
    angles.push_back(static_cast<int>(std::lround(a)));
  }
  return angles;
}

// Checks every fixture of the body. Density 1 is what lets the mass test in
// CreateDrawsSpinRadiiAndOutlineInThatOrder compare the mass with the outline's area.
void ExpectMaterial(const b2Body* body, float friction, float restitution) {
  for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    EXPECT_FLOAT_EQ(f->GetDensity(), 1.0f);
    EXPECT_FLOAT_EQ(f->GetFriction(), friction);
    EXPECT_FLOAT_EQ(f->GetRestitution(), restitution);
  }
}

// The seed after which the draws of a comet give an outline of n points.
int SeedForCometPoints(int n) {
  // Replays Create's three draws before the point count (spin and two radii), so the seed returned
  // makes Create pick n points. The search never ends for an n outside 8..16.
  for (int seed = 1;; ++seed) {
    SeedRnd(seed);
    RndFloat();
    RndFloat();
    RndFloat();
    if (Rand(8, 16) == n) return seed;
  }
}

// The seed after which a comet breaks into `count` splinters.
int SeedForSplinters(int count) {
  // The splinter count is makeSplinter's first draw, so only that draw is replayed.
  for (int seed = 1;; ++seed) {
    SeedRnd(seed);
    if (Rand(3, 6) == count) return seed;
  }
}

class CometTest : public PlayWorldTest {
 protected:
  // Particles and score start at zero, which the wall test's checks of score and particle count
  // rely on.
  void SetUp() override {
    PlayWorldTest::SetUp();
    particleList.clear();
    score = 0;
  }
  void TearDown() override {
    particleList.clear();
    score = 0;
    PlayWorldTest::TearDown();
  }

  // Runs steps until no shot is left, at most a second of them.
  static void StepUntilNoShots() {
    // The 60-step bound ends the loop even if a shot never hits anything.
    for (int i = 0; i < 60 && !bodiesOfKind("bullet").empty(); ++i) world->DoStep();
  }
};

TEST_F(CometTest, CreateDrawsSpinRadiiAndOutlineInThatOrder) {
  // Replays the draws Create should make, in order: spin in degrees within -500..500, two radii in
  // 2..3, a point count in 8..16, one jitter per point in 0.9..1.4, then the texture frame. `next`
  // is the draw after all of them.
  SeedRnd(77);
  const double spin = RndFloat() * 1000 - 500;
  const double a = RndFloat() + 2.0;
  const double b = RndFloat() + 2.0;
  const int n = Rand(8, 16);
  std::vector<double> jitter;
  for (int i = 0; i < n; ++i) jitter.push_back(0.9 + RndFloat() / 2);
  // Seven texture frames, numbered 0..6.
  Rand(0, 6);  // the texture frame
  const double next = RndFloat();

  // Reseeding before Create must leave the generator exactly where the replay left it. Both one
  // draw too many and one too few would show in `next`.
  SeedRnd(77);
  b2Body* comet = TComet::Create(5, -3, 12, -2);
  EXPECT_EQ(RndFloat(), next) << "Create draws exactly spin, radii, points, jitters, frame";

  const TUserData* tag = UserDataOf(comet);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->Name, "comet");
  EXPECT_FLOAT_EQ(tag->_xDia, static_cast<float>(a));
  EXPECT_FLOAT_EQ(tag->_yDia, static_cast<float>(b));
  // The engine keeps angular velocity in radians; the spin was drawn in degrees.
  EXPECT_NEAR(comet->GetAngularVelocity() * RAD_TO_DEG, spin, 1e-2);
  EXPECT_EQ(comet->GetPosition(), b2Vec2(5, -3));
  EXPECT_EQ(comet->GetLinearVelocity(), b2Vec2(12, -2));
  EXPECT_EQ(comet->GetAngle(), 0.0f);
  EXPECT_FALSE(comet->IsBullet());
  ExpectMaterial(comet, 0.3f, 0.3f);

  ASSERT_EQ(tag->redVertsList.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(tag->vertsList.size(), static_cast<std::size_t>(n));
  // Integer division gives whole-degree steps. With n = 11 the step is 32, so the last point sits
  // at 320 and the closing gap is 40 degrees.
  const int step = 360 / n;
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(tag->redVertsList[i].vertice.x, a * Cos(step * i) * jitter[i], 1e-5) << i;
    EXPECT_NEAR(tag->redVertsList[i].vertice.y, b * Sin(step * i) * jitter[i], 1e-5) << i;
  }
  // The mass covers the whole outline, not only its last triangle.
  b2MassData mass;
  comet->GetMassData(&mass);
  float area = 0;
  // Each triangle's area is half the cross product of two of its sides. At density 1 the summed
  // area equals the mass.
  for (const auto& t : tag->vertsList) area += b2Cross(t[1] - t[0], t[2] - t[0]) / 2;
  EXPECT_NEAR(mass.mass, area, 1e-3);
  EXPECT_NE(tag->_image, nullptr);
}

TEST_F(CometTest, OutlinePointsSitAtWholeDegreeStepsWithAWiderClosingGap) {
  struct Case {
    int n;
    int step;
  };
  // 11 points step 32 and 9 points step 40. 16 points step 22, with the last at 330 and a closing
  // gap of 30. 8 points step 45 with no wider gap.
  for (const Case c : {Case{11, 32}, Case{9, 40}, Case{16, 22}, Case{8, 45}}) {
    SeedRnd(SeedForCometPoints(c.n));
    const TUserData& tag = *UserDataOf(TComet::Create(0, 0, 0, 0));
    std::vector<int> expected;
    for (int i = 0; i < c.n; ++i) expected.push_back(c.step * i);
    EXPECT_EQ(PointAngles(tag), expected) << c.n << " points";
  }
}

// A fixed seed and 300 comets, enough to meet every point count from 8 to 16.
TEST_F(CometTest, OutlinesSpinsAndFramesStayInTheirRanges) {
  SeedRnd(5);
  std::set<std::size_t> pointCounts;
  for (int i = 0; i < 300; ++i) {
    b2Body* comet = TComet::Create(0, 0, 0, 0);
    const TUserData& tag = *UserDataOf(comet);
    pointCounts.insert(tag.redVertsList.size());
    for (const TVertObj& v : tag.redVertsList) {
      // The bounds follow from the draws: 2 times the least jitter of 0.9 gives 1.8, and 3 times
      // the largest of 1.4 gives 4.2.
      EXPECT_GE(Radius(v), 1.8f - 1e-4f);
      EXPECT_LE(Radius(v), 4.2f + 1e-4f);
    }
    const float spin = comet->GetAngularVelocity() * RAD_TO_DEG;
    EXPECT_GE(spin, -500.01f);
    EXPECT_LT(spin, 500.01f);
    // Each comet is removed again so the world does not fill up over 300 bodies.
    DestroyTaggedBody(comet);
  }
  EXPECT_EQ(pointCounts, (std::set<std::size_t>{8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST_F(CometTest, FourSplintersStartAroundTheParentAndFlyOutward) {
  b2Body* parent = TComet::Create(10, 5, 3, -1);
  // The seed is looked up after the parent is made, and the generator is reseeded, so the parent's
  // own draws do not affect the replay.
  const int seed = SeedForSplinters(4);
  SeedRnd(seed);
  // Skips the splinter-count draw, as makeSplinter makes it first.
  Rand(3, 6);
  struct Draws {
    double spin, sx, sy;
    int n;
    double s;
    std::vector<double> jitter;
  };
  std::vector<Draws> draws(4);
  for (Draws& d : draws) {
    // Per splinter: a spin in -500..500 degrees, two stretch factors in 1..1.5, 5..8 points, a
    // size in 0.5..1, a jitter in 0.9..1.1 for each point, then a frame.
    d.spin = RndFloat() * 1000 - 500;
    d.sx = RndFloat() * 0.5 + 1.0;
    d.sy = RndFloat() * 0.5 + 1.0;
    d.n = Rand(5, 8);
    d.s = RndFloat() * 0.5 + 0.5;
    for (int i = 0; i < d.n; ++i) d.jitter.push_back(0.9 + RndFloat() / 5);
    Rand(0, 6);  // the texture frame
  }
  const double next = RndFloat();

  SeedRnd(seed);
  TComet::makeSplinter(parent);
  EXPECT_EQ(RndFloat(), next) << "makeSplinter draws exactly the count and four splinters";

  // The engine lists the newest body first.
  std::vector<b2Body*> splinters = bodiesOfKind("splinter");
  ASSERT_EQ(splinters.size(), 4u);
  // Reversed so that index k is the k-th splinter made.
  std::reverse(splinters.begin(), splinters.end());
  // Splinter k starts 2 units from the parent's centre, to the right, below, to the left and above
  // in turn. It keeps the parent's velocity (3, -1) plus an outward push of 5 sideways or 10
  // vertically.
  const b2Vec2 offsets[] = {{2, 0}, {0, -2}, {-2, 0}, {0, 2}};
  const b2Vec2 extra[] = {{5, 0}, {0, -10}, {-5, 0}, {0, 10}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    b2Body* splinter = splinters[k];
    const b2Vec2 offset = splinter->GetPosition() - b2Vec2(10, 5);
    EXPECT_NEAR(offset.x, offsets[k].x, 1e-5);
    EXPECT_NEAR(offset.y, offsets[k].y, 1e-5);
    const b2Vec2 gain = splinter->GetLinearVelocity() - b2Vec2(3, -1);
    EXPECT_NEAR(gain.x, extra[k].x, 1e-5);
    EXPECT_NEAR(gain.y, extra[k].y, 1e-5);
    EXPECT_NEAR(splinter->GetAngularVelocity() * RAD_TO_DEG, draws[k].spin, 1e-2);
    ExpectMaterial(splinter, 0.5f, 0.1f);

    const TUserData& tag = *UserDataOf(splinter);
    // Splinters have zero base radii; their size comes from the stretch factors instead.
    EXPECT_EQ(tag._xDia, 0.0f);
    EXPECT_EQ(tag._yDia, 0.0f);
    EXPECT_NE(tag._image, nullptr);
    ASSERT_EQ(tag.redVertsList.size(), static_cast<std::size_t>(draws[k].n));
    EXPECT_EQ(tag.vertsList.size(), tag.redVertsList.size());
    // The same whole-degree step as comets, with each point scaled by its jitter times the
    // splinter's size.
    const int step = 360 / draws[k].n;
    for (int i = 0; i < draws[k].n; ++i) {
      const double r = draws[k].jitter[i] * draws[k].s;
      EXPECT_NEAR(tag.redVertsList[i].vertice.x, draws[k].sx * Cos(step * i) * r, 1e-5);
      EXPECT_NEAR(tag.redVertsList[i].vertice.y, draws[k].sy * Sin(step * i) * r, 1e-5);
    }
  }
}

TEST_F(CometTest, SplintersAreSmallRocksOfFiveToEightPoints) {
  // A fixed seed, and 60 breaks so that every splinter count and point count turns up.
  SeedRnd(3);
  std::set<std::size_t> pointCounts;
  std::set<std::size_t> splinterCounts;
  for (int i = 0; i < 60; ++i) {
    b2Body* parent = TComet::Create(0, 0, 0, 0);
    TComet::makeSplinter(parent);
    // The parent goes first, so that only the new splinters are listed.
    DestroyTaggedBody(parent);
    const std::vector<b2Body*> splinters = bodiesOfKind("splinter");
    splinterCounts.insert(splinters.size());
    for (b2Body* s : splinters) {
      const TUserData& tag = *UserDataOf(s);
      pointCounts.insert(tag.redVertsList.size());
      for (const TVertObj& v : tag.redVertsList) {
        // Bounds from the draws: a stretch of 1 times size 0.5 times jitter 0.9 gives 0.45, and
        // 1.5 times 1 times 1.1 gives 1.65.
        EXPECT_GE(Radius(v), 0.45f - 1e-4f);
        EXPECT_LE(Radius(v), 1.65f + 1e-4f);
      }
      // Each splinter is removed so the next round counts only its own.
      DestroyTaggedBody(s);
    }
  }
  EXPECT_EQ(splinterCounts, (std::set<std::size_t>{3, 4, 5, 6}));
  EXPECT_EQ(pointCounts, (std::set<std::size_t>{5, 6, 7, 8}));
}

TEST_F(CometTest, CountOnlyComets) {
  EXPECT_EQ(TComet::_countComets(), 0);
  b2Body* first = TComet::Create(-10, 0, 0, 0);
  TComet::Create(10, 0, 0, 0);
  TComet::Create(0, 15, 0, 0);
  EXPECT_EQ(TComet::_countComets(), 3);

  // A comet marked as hit and placed on the body list is removed, and broken, by the next step's
  // kill pass.
  UserDataOf(first)->HitBy = "bullet";
  world->bodyList.push_back(first);
  world->DoStep();
  EXPECT_EQ(TComet::_countComets(), 2);
  // The new splinters are not counted as comets.
  EXPECT_GE(bodiesOfKind("splinter").size(), 3u);

  // Free removes every body, so the count drops to 0.
  world->Free();
  EXPECT_EQ(TComet::_countComets(), 0);
}

// What the kill list does with a marked comet, by where it is and what hit it.
TEST_F(CometTest, AShotCometBreaksOnlyRightOfTheLeftEdge) {
  struct Case {
    float x;
    const char* hitBy;
    bool breaks;
  };
  // A comet breaks only when it was hit by "bullet" and lies strictly right of x = -40. At exactly
  // -40, with any other hitter, or with no hitter, it is removed whole.
  const Case cases[] = {
      {0, "bullet", true},       {-39.9f, "bullet", true}, {39, "bullet", true},
      {-40, "bullet", false},    {-41, "bullet", false},   {0, "barrier", false},
      {-20, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " hit by '" + c.hitBy + "'");
    // Init for each case, so no comet or splinter of an earlier case remains.
    world->Init(-50, -40, 50, 40, 0, 0);
    b2Body* comet = TComet::Create(c.x, 10, 0, 0);
    UserDataOf(comet)->HitBy = c.hitBy;
    world->bodyList.push_back(comet);
    // A body listed twice must still go once and break at most once; the splinter bound of 3..6 is
    // one break's worth.
    world->bodyList.push_back(comet);  // reported at two points
    world->killBodies();
    EXPECT_TRUE(bodiesOfKind("comet").empty());
    const std::size_t splinters = bodiesOfKind("splinter").size();
    if (c.breaks) {
      EXPECT_GE(splinters, 3u);
      EXPECT_LE(splinters, 6u);
    } else {
      EXPECT_EQ(splinters, 0u);
    }
  }
}

// A 12-point circle built directly rather than through Create, so its place and edges are exact
// and it uses no random draws.
b2Body* RoundComet(b2Vec2 at, float radius) {
  std::vector<triPoint> outline;
  for (int i = 0; i < 12; ++i)
    outline.push_back(triPoint::Create(static_cast<float>(radius * Cos(30 * i)),
                                       static_cast<float>(radius * Sin(30 * i))));
  auto tag = MakeUserData("comet");
  b2Body* body = BuildOutlineBody(outline, *tag, at.x, at.y, OutlineMaterial{});
  AttachUserData(body, std::move(tag));
  return body;
}

TEST_F(CometTest, InsideRealStepsShotCometsBreakAndSplintersNeverDo) {
  // Moves the ship out of the shots' path along y = 0.
  shipBody->SetTransform(b2Vec2(0, 25), 0);

  // On screen: the splinters are there right after the step that took the comet.
  TComet::Create(0, 0, 0, 0);
  // A shot from the right, moving left at 50, toward the comet at the origin.
  ShootAsThePlayer(b2Vec2(20, 0), b2Vec2(-50, 0));
  StepUntilNoShots();
  EXPECT_TRUE(bodiesOfKind("comet").empty());
  const std::vector<b2Body*> splinters = bodiesOfKind("splinter");
  ASSERT_GE(splinters.size(), 3u);
  // Each comet shot adds at least 10 points.
  EXPECT_GE(score, 10);

  // A splinter shot goes without a trace: nothing new is made.
  const int bodies = physicsWorld->GetBodyCount();
  const b2Vec2 target = splinters.front()->GetPosition();
  // Stopped so it stays where the second shot aims.
  splinters.front()->SetLinearVelocity(b2Vec2(0, 0));
  // Only the target splinter stays, so the shot cannot hit another one.
  for (b2Body* s : splinters)
    if (s != splinters.front()) DestroyTaggedBody(s);
  ShootAsThePlayer(target + b2Vec2(0, -8), b2Vec2(0, 50));
  StepUntilNoShots();
  EXPECT_TRUE(bodiesOfKind("splinter").empty());
  // The count falls by every listed splinter and nothing else. The one that was shot leaves no new
  // bodies behind.
  EXPECT_EQ(physicsWorld->GetBodyCount(), bodies - static_cast<int>(splinters.size()));

  // Off the left edge of the screen a shot comet vanishes whole.
  const int scoreBefore = score;
  // Centred at x = -40.5, left of the breaking line, with its right side reaching about -37.5.
  RoundComet(b2Vec2(-40.5f, 0), 3);
  // The midpoint of the edge between the points at 0 and 30 degrees lies at y = 3 * sin(30) / 2 =
  // 0.75.
  ShootAsThePlayer(b2Vec2(-30, 0.75f), b2Vec2(-50, 0));  // at the middle of one edge
  StepUntilNoShots();
  EXPECT_TRUE(bodiesOfKind("comet").empty());
  EXPECT_TRUE(bodiesOfKind("splinter").empty());
  // The comet still scores 10 even though it breaks into nothing.
  EXPECT_EQ(score, scoreBefore + 10);
}

TEST_F(CometTest, WallsTakeCometsAndSplintersWhole) {
  // One comet heads right at 30 into the wall. The other is broken at once, and its splinters are
  // sent left at 60.
  TComet::Create(36, 0, 30, 0);
  b2Body* parent = TComet::Create(-30, 0, 0, 0);
  TComet::makeSplinter(parent);
  DestroyTaggedBody(parent);
  for (b2Body* s : bodiesOfKind("splinter")) s->SetLinearVelocity(b2Vec2(-60, 0));
  // Steps until only the walls and the ship are left, at most 85 steps.
  for (int i = 0; i < 85 && physicsWorld->GetBodyCount() > 5; ++i) world->DoStep();
  EXPECT_TRUE(bodiesOfKind("comet").empty());
  EXPECT_TRUE(bodiesOfKind("splinter").empty());
  EXPECT_EQ(physicsWorld->GetBodyCount(), 5);  // the walls and the ship
  // Bodies the walls take add nothing to the score and make no particles.
  EXPECT_EQ(score, 0);
  EXPECT_EQ(ParticleCount(), 0);
}

// ---- the texture cut-out on the real drawing layer ---------------------------------------

constexpr int CELL = 128;
// Seven frames, matching Create's frame draw of Rand(0, 6).
constexpr int FRAMES = 7;

// Blue of the stand-in rock texture's frame f: the frame a cut-out wears can be read off it.
int FrameBlue(int f) { return 40 + 30 * f; }

class CometRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    SeedRnd(21);
    // A fresh settings object and world for each test, removed again in TearDown.
    settings = std::make_unique<TSettings>();
    world = std::make_unique<TWorld>();
    world->Init(-50, -40, 50, 40, 0, 0);
    // The rock texture's stand-in: texel (x, y) of frame f is (2x, 2y, FrameBlue(f)).
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(CELL) * FRAMES * CELL * 4);
    for (int f = 0; f < FRAMES; ++f)
      for (int y = 0; y < CELL; ++y)
        for (int x = 0; x < CELL; ++x) {
          // Frames sit side by side in one strip, so a row spans CELL * FRAMES texels. Red of 2x
          // and green of 2y stay within 0..254 for x, y below 128.
          std::uint8_t* p = &strip[(static_cast<std::size_t>(y) * CELL * FRAMES + f * CELL + x) * 4];
          p[0] = static_cast<std::uint8_t>(2 * x);
          p[1] = static_cast<std::uint8_t>(2 * y);
          p[2] = static_cast<std::uint8_t>(FrameBlue(f));
          p[3] = 255;
        }
    const std::string path = WriteTestPng("rock-strip.png", strip, CELL * FRAMES, CELL);
    // As start-up loads it: centred handle, filtered and mipmapped.
    AutoMidHandle(true);
    // Loaded as seven 128 x 128 frames, so a frame index picks one cell.
    imgCometTexture =
        LoadAnimImage(path, CELL, CELL, 0, FRAMES, FILTEREDIMAGE | MIPMAPPEDIMAGE);
    ASSERT_NE(imgCometTexture, nullptr);
  }
  // Resets the globals this fixture set, so later tests see no world, settings or rock texture
  // from it.
  void TearDown() override {
    world->Free();
    world.reset();
    settings.reset();
    imgCometTexture = nullptr;
  }

  // Draws the image centred at (200, 200) over a blue frame and reads its 128 x 128 square.
  static std::vector<std::uint8_t> ShowOnBlue(const TImagePtr& image, int frame) {
    ClearScreen();
    SetOrigin(0, 0);
    // MASKBLEND over pure blue: wherever the cut-out is transparent, the square reads exactly (0,
    // 0, 255).
    SetBlend(MASKBLEND);
    SetColor(0, 0, 255);
    DrawRect(0, 0, 800, 600);
    SetColor(255, 255, 255);
    DrawImage(image, 200, 200, frame);
    // The 128 x 128 square centred on the drawing point of (200, 200).
    return ReadPixels(200 - CELL / 2, 200 - CELL / 2, CELL, CELL);
  }

  // The frame whose blue the middle of the cut-out shows; -1 when none.
  static int FrameOf(const TUserData& tag) {
    const std::vector<std::uint8_t> px = ShowOnBlue(tag._image, tag._frame);
    // Blue of the middle pixel, (64, 64). Frame blues lie 30 apart, so a tolerance of 3 picks at
    // most one frame.
    const int blue = px[(64 * CELL + 64) * 4 + 2];
    for (int f = 0; f < FRAMES; ++f)
      if (std::abs(blue - FrameBlue(f)) <= 3) return f;
    return -1;
  }
};

// Screen pixel (px, py) of the scratch square against the outline drawn around (64, 64):
// 1 inside, -1 outside, 0 within a pixel and a half of the edge.
int Side(const TUserData& tag, double px, double py) {
  std::vector<b2Vec2> poly;
  for (const TVertObj& v : tag.redVertsList)
    poly.emplace_back(64 + v.vertice.x * 10, 64 - v.vertice.y * 10);
  bool inside = false;
  double nearest = 1e9;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const b2Vec2 a = poly[i], b = poly[j];
    // The even-odd rule: each edge crossed by a ray going right from the pixel toggles inside.
    if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
    const double ex = b.x - a.x, ey = b.y - a.y;
    // Projects the pixel onto the edge and clamps to its ends, giving the distance to the segment
    // rather than to the whole line.
    const double t = std::clamp(((px - a.x) * ex + (py - a.y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
    nearest = std::min(nearest, std::hypot(px - (a.x + t * ex), py - (a.y + t * ey)));
  }
  // Pixels near the edge, where filtering blends texture and background, are judged neither way.
  if (nearest < 1.5) return 0;
  return inside ? 1 : -1;
}

TEST_F(CometRenderTest, CreateLeavesTheFrameAndTheDrawingStateAsItWas) {
  // Sets a non-default value for every piece of drawing state, so that any of them changing would
  // show.
  SetOrigin(400, 300);
  SetColor(30, 60, 90);
  SetAlpha(0.75f);
  SetBlend(LIGHTBLEND);
  SetRotation(30);
  SetScale(2, 3);
  // Drawing queued before a comet is made is neither lost nor painted over by its cut-out.
  DrawRect(-100, -100, 200, 200);
  const std::vector<std::uint8_t> drawn = ReadPixels(0, 0, 800, 600);
  ClearScreen();
  DrawRect(-100, -100, 200, 200);

  TComet::Create(0, 0, 0, 0);

  EXPECT_TRUE(ReadPixels(0, 0, 800, 600) == drawn) << "the cut-out shows on the frame";
  float x, y, sx, sy;
  int r, g, b;
  GetOrigin(x, y);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 300);
  GetColor(r, g, b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{30, 60, 90}));
  EXPECT_FLOAT_EQ(GetAlpha(), 0.75f);
  EXPECT_EQ(GetBlend(), LIGHTBLEND);
  EXPECT_FLOAT_EQ(GetRotation(), 30);
  GetScale(sx, sy);
  EXPECT_FLOAT_EQ(sx, 2);
  EXPECT_FLOAT_EQ(sy, 3);
}

TEST_F(CometRenderTest, CutOutIsTheOutlineTexturedAndTransparentAround) {
  // The game's origin of (400, 300) is kept while Create runs.
  SetOrigin(400, 300);  // as the game draws; the cut-out must not depend on it
  b2Body* comet = TComet::Create(0, 0, 0, 0);
  const TUserData& tag = *UserDataOf(comet);
  ASSERT_NE(tag._image, nullptr);
  EXPECT_EQ(tag._image->width, CELL);
  EXPECT_EQ(tag._image->height, CELL);
  EXPECT_GE(tag._frame, 0);
  EXPECT_LT(tag._frame, tag._image->frames);

  const std::vector<std::uint8_t> px = ShowOnBlue(tag._image, tag._frame);
  // Saves the drawn square as a test image file.
  WriteTestPng("comet-cutout.png", px, CELL, CELL);
  const int frame = FrameOf(tag);
  ASSERT_GE(frame, 0);
  int wrongInside = 0, wrongOutside = 0, inside = 0;
  for (int y = 0; y < CELL; ++y) {
    for (int x = 0; x < CELL; ++x) {
      const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * CELL + x) * 4];
      const int side = Side(tag, x + 0.5, y + 0.5);
      if (side > 0) {
        ++inside;
        // The texel under this pixel at scale 1, in the frame the comet wears.
        if (std::abs(p[0] - 2 * x) > 2 || std::abs(p[1] - 2 * y) > 2 ||
            std::abs(p[2] - FrameBlue(frame)) > 2)
          ++wrongInside;
      } else if (side < 0) {
        // Outside the outline only the pure blue background may show.
        if (p[0] != 0 || p[1] != 0 || p[2] != 255) ++wrongOutside;
      }
    }
  }
  EXPECT_GT(inside, 1000);
  EXPECT_EQ(wrongInside, 0);
  EXPECT_EQ(wrongOutside, 0);
}

TEST_F(CometRenderTest, SplintersWearTheTextureAtHalfScale) {
  b2Body* parent = TComet::Create(0, 0, 0, 0);
  TComet::makeSplinter(parent);
  std::vector<const TUserData*> splinters;
  // Gathered by walking the body list for the "splinter" name.
  for (b2Body* body = physicsWorld->GetBodyList(); body; body = body->GetNext()) {
    const TUserData* tag = UserDataOf(body);
    if (tag && tag->Name == "splinter") splinters.push_back(tag);
  }
  ASSERT_GE(splinters.size(), 3u);
  ASSERT_LE(splinters.size(), 6u);
  for (const TUserData* tag : splinters) {
    const std::vector<std::uint8_t> px = ShowOnBlue(tag->_image, tag->_frame);
    int wrong = 0, inside = 0;
    for (int y = 0; y < CELL; ++y) {
      for (int x = 0; x < CELL; ++x) {
        const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * CELL + x) * 4];
        const int side = Side(*tag, x + 0.5, y + 0.5);
        if (side > 0) {
          ++inside;
          // Half scale around the middle: pixel 64 + d shows texel 64 + 2d.
          if (std::abs(p[0] - 2 * (64 + 2 * (x - 64) + 1)) > 4 ||
              std::abs(p[1] - 2 * (64 + 2 * (y - 64) + 1)) > 4)
            ++wrong;
        } else if (side < 0 && (p[0] != 0 || p[1] != 0 || p[2] != 255)) {
          ++wrong;
        }
      }
    }
    // Splinters are small, so fewer than 40 inside pixels would make the check say little.
    EXPECT_GT(inside, 40);
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(CometRenderTest, CometsNeverWearFramesTwoOrThreeSplintersWearAny) {
  std::map<int, int> comets, splinters;
  // 70 comets, every fifth one also broken: 14 breaks whose splinters are all checked.
  for (int i = 0; i < 70; ++i) {
    b2Body* comet = TComet::Create(0, 0, 0, 0);
    ++comets[FrameOf(*UserDataOf(comet))];
    if (i % 5 == 0) {
      TComet::makeSplinter(comet);
      for (b2Body* body = physicsWorld->GetBodyList(); body; body = body->GetNext()) {
        if (KindOf(body) != "splinter") continue;
        ++splinters[FrameOf(*UserDataOf(body))];
      }
      // The next body is saved before destroying, since the destroyed body's link cannot be
      // followed afterward.
      for (b2Body* s = physicsWorld->GetBodyList(); s;) {
        b2Body* next = s->GetNext();
        if (KindOf(s) == "splinter") DestroyTaggedBody(s);
        s = next;
      }
    }
    DestroyTaggedBody(comet);
  }
  std::set<int> cometFrames, splinterFrames;
  for (const auto& [f, n] : comets) cometFrames.insert(f);
  for (const auto& [f, n] : splinters) splinterFrames.insert(f);
  // Comets show only frames 0, 1, 4, 5 and 6.
  EXPECT_EQ(cometFrames, (std::set<int>{0, 1, 4, 5, 6}));
  // Frame 1 takes the draws of 2 and 3 as well.
  for (int f : {0, 4, 5, 6}) EXPECT_GT(comets[1], comets[f]);
  // Splinters can wear frames 2 and 3, which comets never show.
  EXPECT_TRUE(splinterFrames.count(2) || splinterFrames.count(3));
  // Every splinter's frame must be recognised by its blue.
  EXPECT_EQ(splinterFrames.count(-1), 0u);
}

}  // namespace
