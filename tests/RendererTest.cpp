// The in-game renderer on the real drawing layer under the offscreen driver: how each body kind
// is drawn and which particles it gives off, and the head-up display, read back from the frame.
#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/Globals.h"
#include "objects/Comet.h"
#include "objects/HumanPlayer.h"
#include "physics/Angles.h"
#include "physics/UserData.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "base/Random.h"
#include "render/ParticleList.h"
#include "render/Renderer.h"
#include "render/VectorText.h"
#include "support/AllocationCount.h"
#include "support/StartedGame.h"
#include "waves/WavePlay2.h"

namespace {

using PixelBytes = std::vector<std::uint8_t>;

struct Rect {
  int x, y, w, h;
};

// The frame pixel of a point given relative to the screen centre.
constexpr int CENTRE_X = SCREEN_WIDTH / 2;
constexpr int CENTRE_Y = SCREEN_HEIGHT / 2;

PixelBytes Grab(Rect r) { return ReadPixels(r.x, r.y, r.w, r.h); }

// A square of the frame of the given half size around a point relative to the screen centre.
Rect Around(float sx, float sy, int half) {
  return {CENTRE_X + static_cast<int>(sx) - half, CENTRE_Y + static_cast<int>(sy) - half,
          2 * half, 2 * half};
}

std::vector<const TParticle*> ParticlesOf(const TImagePtr& image) {
  std::vector<const TParticle*> found;
  particleList.forEach([&](TParticle& p) {
    if (p._img == image) found.push_back(&p);
  });
  return found;
}

// Sums of the red and green channels over a set of pixels.
std::pair<long, long> RedAndGreen(const PixelBytes& p) {
  long red = 0, green = 0;
  for (std::size_t i = 0; i + 3 < p.size(); i += 4) {
    red += p[i];
    green += p[i + 1];
  }
  return {red, green};
}

bool AllBlack(const PixelBytes& p) {
  for (std::size_t i = 0; i + 3 < p.size(); i += 4)
    if (p[i] || p[i + 1] || p[i + 2]) return false;
  return true;
}

class RendererTest : public StartedGameTest {
 protected:
  // Puts the ship at world point (x, y) facing `degrees`; returns its screen position.
  static std::pair<float, float> placeShip(float x, float y, float degrees) {
    shipBody->SetTransform(b2Vec2(x, y), degrees * DEG_TO_RAD);
    const b2Vec2 c = shipBody->GetWorldCenter();
    return {c.x * PIXELS_PER_UNIT_X, -c.y * PIXELS_PER_UNIT_Y};
  }

  static float shipAngle() { return shipBody->GetAngle() * RAD_TO_DEG; }

  // A rock of the given kind at (x, y) moving at (vx, vy), with an eight-point outline of
  // radius 3 whose points lie exactly on the axes and diagonals.
  static b2Body* addRock(const std::string& kind, float x, float y, float vx, float vy) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x, y);
    b2Body* body = physicsWorld->CreateBody(&def);
    body->SetLinearVelocity(b2Vec2(vx, vy));
    TUserData* tag = AttachUserData(body, MakeUserData(kind));
    const b2Vec2 outline[] = {{3, 0},  {2, 2},   {0, 3},  {-2, 2},
                              {-3, 0}, {-2, -2}, {0, -3}, {2, -2}};
    for (const b2Vec2& v : outline) tag->redVertsList.emplace_back(v);
    return body;
  }
};

TEST_F(RendererTest, ShipIsDrawnWithTheFrameOfItsThrustAndWeapon) {
  const auto [sx, sy] = placeShip(-20, 10, 30);
  const Rect around = Around(sx, sy, 30);

  // Every frame of the strip drawn alone where the ship is, turned as the ship is.
  std::vector<PixelBytes> strip;
  for (int frame = 0; frame < 4; ++frame) {
    ClearScreen();
    SetRotation(180 - shipAngle());
    DrawImage(ship()._anim, sx, sy, frame);
    SetRotation(0);
    strip.push_back(Grab(around));
  }

  struct Case {
    int FWDaction, weapon, frame;
  };
  for (const Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0, 1, 2}, Case{1, 1, 3}}) {
    SCOPED_TRACE("FWDaction " + std::to_string(c.FWDaction) + ", weapon " +
                 std::to_string(c.weapon));
    ship().FWDaction = c.FWDaction;
    ship()._weapon = c.weapon;
    ship()._FXlastTime = MilliSecs();  // no trail this frame: it would cover part of the ship
    drawFrame(1, 50, 0);
    const PixelBytes drawn = Grab(around);
    for (int frame = 0; frame < 4; ++frame)
      EXPECT_EQ(drawn == strip[frame], frame == c.frame) << "frame " << frame;
  }
}

TEST_F(RendererTest, EngineTrailOnlyWithThrustAndAtMostEvery100Ms) {
  const auto [sx, sy] = placeShip(5, -5, 90);  // nose up the screen
  THumanPlayer& h = ship();
  h.FWDaction = 1;
  h._weapon = 1;
  h._FXlastTime = MilliSecs() - 101;
  drawFrame(1, 50, 0);

  std::vector<const TParticle*> trail = ParticlesOf(imgParticleShipEngine);
  ASSERT_EQ(trail.size(), 2u);
  EXPECT_EQ(h._FXlastTime, MilliSecs());
  // Behind the ship, turned with it: 14 pixels below its centre, 10 to either side.
  EXPECT_NEAR(trail[0]->_X, sx - 10, 0.01);
  EXPECT_NEAR(trail[0]->_Y, sy + 14, 0.01);
  EXPECT_NEAR(trail[1]->_X, sx + 10, 0.01);
  EXPECT_NEAR(trail[1]->_Y, sy + 14, 0.01);
  for (const TParticle* p : trail) {
    EXPECT_GT(p->_r, 200);  // red, one step into its fade toward black
    EXPECT_EQ(p->_g, 0);
    EXPECT_EQ(p->_B, 0);
    EXPECT_TRUE(p->_fade);
  }

  clock.advance(100);  // exactly 100 ms is not more than 100 ms
  drawFrame(1, 50, 0);
  EXPECT_EQ(ParticlesOf(imgParticleShipEngine).size(), 2u);
  clock.advance(1);
  drawFrame(1, 50, 0);
  EXPECT_EQ(ParticlesOf(imgParticleShipEngine).size(), 4u);

  // Without thrust (frames 0 and 2) there is no trail, however long it has been.
  h.FWDaction = 0;
  for (const int weapon : {0, 1}) {
    h._weapon = weapon;
    clock.advance(1000);
    drawFrame(1, 50, 0);
  }
  EXPECT_EQ(ParticlesOf(imgParticleShipEngine).size(), 4u);
}

TEST_F(RendererTest, EachExplosionBurstsOnceIntoAHundredSparks) {
  const auto [sx, sy] = placeShip(10, -5, 0);
  THumanPlayer& h = ship();
  h._dead = true;
  h._explode = true;
  for (int i = 0; i < 5; ++i) {
    drawFrame(1, 50, 0);
    clock.advance(FRAME_MS);
  }
  const std::vector<const TParticle*> sparks = ParticlesOf(imgSpark);
  ASSERT_EQ(sparks.size(), 100u);
  for (const TParticle* p : sparks) {
    // Five steps of at most 1.5 pixels from the ship's centre.
    EXPECT_LE(std::abs(p->_X - sx), 7.6f);
    EXPECT_LE(std::abs(p->_Y - sy), 7.6f);
  }

  // The ship is drawn again (respawned, blinking); its next explosion bursts again, once.
  h._dead = h._explode = false;
  h._invulnerable = true;
  drawFrame(1, 50, 0);
  h._dead = h._explode = true;
  h._invulnerable = false;
  for (int i = 0; i < 3; ++i) {
    drawFrame(1, 50, 0);
    clock.advance(FRAME_MS);
  }
  EXPECT_EQ(ParticlesOf(imgSpark).size(), 200u);
}

TEST_F(RendererTest, InvulnerableShipBlinksRedAndWhiteOverHalfASecondEachWithoutTrail) {
  const auto [sx, sy] = placeShip(-20, 10, 0);
  const Rect around = Around(sx, sy, 20);
  THumanPlayer& h = ship();
  h._invulnerable = true;
  h.FWDaction = 1;  // thrusting, yet no trail while blinking
  h._invulnerableBlinkTime = MilliSecs();
  h._invulnerableBlinkIndex = 0;

  std::vector<std::pair<bool, int>> phases;  // (red, time the phase was first seen)
  for (int i = 0; i < 3000 / FRAME_MS; ++i) {
    drawFrame(1, 50, 0);
    const auto [red, green] = RedAndGreen(Grab(around));
    ASSERT_GT(red, 0) << "the ship is drawn";
    const bool isRed = green == 0;
    if (phases.empty() || phases.back().first != isRed) phases.emplace_back(isRed, MilliSecs());
    clock.advance(FRAME_MS);
  }
  ASSERT_GE(phases.size(), 5u);
  EXPECT_TRUE(phases[0].first) << "the blink starts red";
  for (std::size_t i = 1; i + 1 < phases.size(); ++i) {
    const int length = phases[i + 1].second - phases[i].second;
    EXPECT_GT(length, 500) << "phase " << i;
    EXPECT_LE(length, 500 + FRAME_MS + 1) << "phase " << i;
  }
  EXPECT_TRUE(ParticlesOf(imgParticleShipEngine).empty());
}

TEST_F(RendererTest, RocksShedDustOnlyFromTheirTrailingSideAndNoneAtRest) {
  for (const char* kind : {"comet", "splinter"}) {
    SCOPED_TRACE(kind);
    particleList.clear();
    b2Body* moving = addRock(kind, 10, 5, 8, 0);  // moving right: the left side trails
    // The points on the left of the outline, where the dust may come from, in screen pixels.
    const std::vector<std::pair<float, float>> trailing = {{80, -70}, {70, -50}, {80, -30}};
    std::vector<int> shed(trailing.size(), 0);
    for (int i = 0; i < 20; ++i) {
      clock.advance(51);
      const int before = ParticlesOf(imgParticleDust).size();
      drawFrame(1, 50, 0);
      EXPECT_EQ(UserDataOf(moving)->_FXlastTimer, MilliSecs());
      const std::vector<const TParticle*> dust = ParticlesOf(imgParticleDust);
      for (std::size_t k = before; k < dust.size(); ++k) {
        const auto at = std::find(trailing.begin(), trailing.end(),
                                  std::make_pair(dust[k]->_X, dust[k]->_Y));
        ASSERT_NE(at, trailing.end()) << "dust at " << dust[k]->_X << ", " << dust[k]->_Y;
        ++shed[at - trailing.begin()];
      }
    }
    for (std::size_t k = 0; k < trailing.size(); ++k)
      EXPECT_GT(shed[k], 0) << "trailing point " << k << " never shed dust";

    // Not again within 50 ms.
    const int count = ParticlesOf(imgParticleDust).size();
    clock.advance(50);
    drawFrame(1, 50, 0);
    EXPECT_EQ(ParticlesOf(imgParticleDust).size(), static_cast<std::size_t>(count));

    // At rest no point trails.
    particleList.clear();
    moving->SetLinearVelocity(b2Vec2(0, 0));
    for (int i = 0; i < 20; ++i) {
      clock.advance(51);
      drawFrame(1, 50, 0);
    }
    EXPECT_TRUE(ParticlesOf(imgParticleDust).empty());
    DestroyTaggedBody(moving);
  }
}

TEST_F(RendererTest, RocksAreDrawnWithTheirOwnTextureTurnedWithTheBodyAndSplintersDimmer) {
  struct Case {
    const char* kind;
    int grey;
  };
  for (const Case c : {Case{"comet", 255}, Case{"splinter", 200}}) {
    SCOPED_TRACE(c.kind);
    b2Body* rock = addRock(c.kind, -15, -10, 0, 0);
    rock->SetTransform(rock->GetPosition(), 40 * DEG_TO_RAD);
    UserDataOf(rock)->_image = imgComet;
    const float sx = -150, sy = 100;
    const Rect around = Around(sx, sy, 40);
    drawFrame(1, 50, 0);
    const PixelBytes drawn = Grab(around);

    ClearScreen();
    SetColor(c.grey, c.grey, c.grey);
    SetRotation(-rock->GetAngle() * RAD_TO_DEG);
    DrawImage(imgComet, sx, sy, 0);
    SetRotation(0);
    SetColor(255, 255, 255);
    EXPECT_FALSE(AllBlack(drawn));
    EXPECT_TRUE(drawn == Grab(around));
    DestroyTaggedBody(rock);
  }
}

TEST_F(RendererTest, ABusyFrameGoesToGLInAtMostFortyDrawCalls) {
  // More comets than a wave shows at once, each cut out with an outline of its own, among
  // shots, both pickups and an explosion's sparks.
  SeedRnd(3);
  for (int i = 0; i < 48; ++i) {
    TComet::Create(static_cast<float>(-42 + (i % 8) * 12), static_cast<float>(-28 + (i / 8) * 11),
                   0, 0);
  }
  for (const char* kind : {"bullet", "bullet", "powerUp", "weaponUp"}) addRock(kind, 20, -10, -3, 2);
  EmitParticles(100, 100, imgSpark, 100, 200, 0, false, 0, 255, 200, 0, 10, 10, 10);
  FlipScreen();  // the frame of the cut-outs ends

  ClearScreen();
  renderer->drawField(0, 50, 0);
  FlipScreen();
  EXPECT_LE(LastFrameStats().drawCalls, 40);

  // A wave's first frame cuts out its ten comets as well.
  ClearScreen();
  for (int i = 0; i < 10; ++i) TComet::Create(static_cast<float>(i * 8 - 40), 34, 0, 0);
  renderer->drawField(0, 50, 0);
  FlipScreen();
  EXPECT_LE(LastFrameStats().drawCalls, 40);
}

TEST_F(RendererTest, AFrameOfAWaveInPlayAllocatesNothingOnceItsBuffersHaveGrown) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "allocations are counted in the plain build";
#else
  // The busiest wave: gravity follows the ship every frame. Its comets, a shot, both pickups,
  // a thrusting ship with the triple shot, an explosion's sparks and dust all around.
  TWavePlay2 wave;
  wave._startTime = MilliSecs();
  wave.Update();
  placeShip(-20, 15, 45);
  ship().FWDaction = 1;
  ship()._weapon = 1;
  for (const char* kind : {"bullet", "powerUp", "weaponUp"}) addRock(kind, 20, -10, -3, 2);
  // The particle store grows to its steady size; its slots stay when particles end.
  for (int i = 0; i < 3000; ++i) particleList.add();
  particleList.clear();
  EmitParticles(100, 100, imgSpark, 100, 200, 0, false, 0, 255, 200, 0, 10, 10, 10);

  const auto frame = [&] {
    clock.advance(101);  // every throttle lets its effect through
    wave.Update();
    ClearScreen();
    renderer->drawField(wave._countDown, wave._displayTime, wave._hits);
    FlipScreen();
  };
  // Past the dust's life of 30 frames the number of particles, and so of vertices, is steady.
  for (int i = 0; i < 40; ++i) frame();
  StartCountingAllocations();
  frame();
  EXPECT_EQ(StopCountingAllocations(), 0);
  EXPECT_GT(ParticleCount(), 100);
#endif
}

// The HUD's lettering, compared with the same text drawn alone in red at the given place.
class HudTest : public RendererTest {
 protected:
  // The frame rectangle that holds the strokes of text at (x, y), with a pixel to spare.
  static Rect TextBox(const std::string& text, float x, float y) {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    ForEachTextStroke(text, x, y, 1, 1, [&](float x1, float y1, float x2, float y2) {
      left = std::min({left, x1, x2});
      right = std::max({right, x1, x2});
      top = std::min({top, y1, y2});
      bottom = std::max({bottom, y1, y2});
    });
    return {CENTRE_X + static_cast<int>(left) - 2, CENTRE_Y + static_cast<int>(top) - 2,
            static_cast<int>(right - left) + 5, static_cast<int>(bottom - top) + 5};
  }

  // The part of `frame` (a whole frame read back) inside r.
  static PixelBytes Cut(const PixelBytes& frame, Rect r) {
    PixelBytes out;
    for (int row = r.y; row < r.y + r.h; ++row) {
      const auto from = frame.begin() + (row * SCREEN_WIDTH + r.x) * 4;
      out.insert(out.end(), from, from + r.w * 4);
    }
    return out;
  }

  static PixelBytes TextAlone(const std::string& text, float x, float y) {
    ClearScreen();
    SetColor(255, 0, 0);
    DrawVectorText(text, x, y, 1, 1);
    SetColor(255, 255, 255);
    return Grab(TextBox(text, x, y));
  }

  // Draws the HUD and reads the whole frame back.
  static PixelBytes Hud(int countDown, int displayTime, int hits) {
    drawFrame(countDown, displayTime, hits);
    return Grab({0, 0, SCREEN_WIDTH, SCREEN_HEIGHT});
  }

  void SetUp() override {
    RendererTest::SetUp();
    placeShip(0, -20, 0);  // out of the way of the HUD
  }
};

TEST_F(HudTest, TimeOrHitsAndScoreAreWrittenAfterTheirLabels) {
  score = 1234;
  struct Case {
    int countDown, displayTime, hits;
    const char* second;
  };
  for (const Case c : {Case{1, 37, 63, "Time: 37"}, Case{0, 37, 63, "Hits: 63"},
                       Case{1, -3, 0, "Time: -3"}}) {
    SCOPED_TRACE(c.second);
    const PixelBytes frame = Hud(c.countDown, c.displayTime, c.hits);
    struct Text {
      std::string text;
      float x;
    };
    for (const Text& t : {Text{"Shields", -180}, Text{c.second, 30}, Text{"Score: 1234", 180},
                          Text{"ONE UP", -380}}) {
      SCOPED_TRACE(t.text);
      const PixelBytes alone = TextAlone(t.text, t.x, -250);
      EXPECT_FALSE(AllBlack(alone));
      EXPECT_TRUE(Cut(frame, TextBox(t.text, t.x, -250)) == alone);
    }
  }
  // The comparison tells numbers apart.
  const PixelBytes frame = Hud(1, 37, 0);
  EXPECT_FALSE(Cut(frame, TextBox("Time: 38", 30, -250)) == TextAlone("Time: 38", 30, -250));
  EXPECT_FALSE(Cut(frame, TextBox("Score: 1235", 180, -250)) ==
               TextAlone("Score: 1235", 180, -250));
}

TEST_F(HudTest, OneHalfSizeShipIconPerLifeFromTheLeft) {
  const Rect icons{CENTRE_X - 350, CENTRE_Y - 240, 100, 20};  // room for five icons
  const auto alone = [&](int lives) {
    ClearScreen();
    SetScale(0.5f, 0.5f);
    for (int i = 1; i <= lives; ++i) DrawImage(ship()._anim, i * 20 - 360, -230, 0);
    SetScale(1, 1);
    return Grab(icons);
  };
  for (const int lives : {3, 1, 0, -1}) {
    SCOPED_TRACE(lives);
    ship()._lives = lives;
    drawFrame(1, 50, 0);
    const PixelBytes drawn = Grab(icons);
    EXPECT_TRUE(drawn == alone(std::max(lives, 0)));
    EXPECT_EQ(AllBlack(drawn), lives <= 0);
  }
  // Three lives are not two or four.
  ship()._lives = 3;
  drawFrame(1, 50, 0);
  const PixelBytes three = Grab(icons);
  EXPECT_FALSE(three == alone(2));
  EXPECT_FALSE(three == alone(4));
  float scaleX = 0, scaleY = 0;
  GetScale(scaleX, scaleY);
  EXPECT_EQ(scaleX, 1);
  EXPECT_EQ(scaleY, 1);
}

}  // namespace
