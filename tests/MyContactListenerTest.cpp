// The collision rules: what each pair of kinds does when a new contact point is reported, in
// either order, and the same rules running inside real steps of the engine world.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "app/Globals.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "physics/OutlineBody.h"
#include "physics/UserData.h"
#include "physics/World.h"
#include "render/Particle.h"
#include "render/ParticleList.h"
#include "support/PlayWorld.h"

namespace {

enum class Sound { None, Paused, Direct };
enum class Burst { None, Comet, Dust, Pickup };

// What one reported contact point does. Shield values are after a start of 60.
struct Rule {
  const char* kindA;
  const char* kindB;
  const char* shooter;  ///< Source of the shots in the pair
  bool invulnerable;
  std::multiset<std::string> marked;  ///< kinds put on the kill list
  int score;
  int kills;
  int shield;
  int weapon;
  Sound sound;
  Burst burst;
  const char* burstAt;  ///< kind of the body the burst starts at
  const char* hitBy;    ///< HitBy of a comet in the pair afterwards
  bool shieldUp;        ///< the shield-up sound started
};

constexpr int SHIELD = 60;

// clang-format off
const Rule RULES[] = {
  // kindA      kindB       shooter  invul  marked                  score kills shield wpn sound          burst          at          hitBy      shieldUp
  {"bullet",   "barrier",  "human", false, {"bullet"},              0,    0,    60,    0,  Sound::None,   Burst::None,   "",         "",        false},
  {"bullet",   "comet",    "human", false, {"bullet", "comet"},     10,   1,    60,    0,  Sound::Paused, Burst::Comet,  "comet",    "bullet",  false},
  {"bullet",   "comet",    "",      false, {"bullet", "comet"},     0,    0,    60,    0,  Sound::Paused, Burst::Comet,  "comet",    "bullet",  false},
  {"ship",     "bullet",   "human", false, {"bullet"},              0,    0,    55,    0,  Sound::Direct, Burst::None,   "",         "",        false},
  {"ship",     "bullet",   "human", true,  {"bullet"},              0,    0,    55,    0,  Sound::Direct, Burst::None,   "",         "",        false},
  {"bullet",   "splinter", "human", false, {"bullet", "splinter"},  50,   1,    60,    0,  Sound::Paused, Burst::Dust,   "splinter", "",        false},
  {"bullet",   "splinter", "",      false, {"bullet", "splinter"},  0,    0,    60,    0,  Sound::Paused, Burst::Dust,   "splinter", "",        false},
  {"bullet",   "powerUp",  "human", false, {"bullet", "powerUp"},   500,  0,    100,   0,  Sound::Paused, Burst::Pickup, "powerUp",  "",        true},
  {"bullet",   "powerUp",  "",      false, {},                      0,    0,    60,    0,  Sound::None,   Burst::None,   "",         "",        false},
  {"bullet",   "weaponUp", "human", false, {"bullet", "weaponUp"},  500,  0,    60,    1,  Sound::Paused, Burst::Pickup, "weaponUp", "",        false},
  {"bullet",   "weaponUp", "",      false, {},                      0,    0,    60,    0,  Sound::None,   Burst::None,   "",         "",        false},
  {"barrier",  "comet",    "human", false, {"comet"},               0,    0,    60,    0,  Sound::None,   Burst::None,   "",         "barrier", false},
  {"barrier",  "splinter", "human", false, {"splinter"},            0,    0,    60,    0,  Sound::None,   Burst::None,   "",         "",        false},
  {"ship",     "comet",    "human", false, {},                      0,    0,    55,    0,  Sound::Paused, Burst::None,   "",         "",        false},
  {"ship",     "comet",    "human", true,  {},                      0,    0,    60,    0,  Sound::None,   Burst::None,   "",         "",        false},
  {"ship",     "splinter", "human", false, {},                      0,    0,    58,    0,  Sound::Paused, Burst::None,   "",         "",        false},
  {"ship",     "splinter", "human", true,  {},                      0,    0,    60,    0,  Sound::None,   Burst::None,   "",         "",        false},
};
// clang-format on

const char* const KINDS[] = {"barrier", "ship", "comet", "splinter", "bullet", "powerUp",
                             "weaponUp", "", "rock"};

const b2Vec2 AT_A(8.0f, 3.0f);     // where the body of kindA stands
const b2Vec2 AT_B(-12.0f, -5.0f);  // and that of kindB

std::string Describe(const Rule& rule, bool swapped) {
  std::string text = swapped ? std::string(rule.kindB) + " + " + rule.kindA
                             : std::string(rule.kindA) + " + " + rule.kindB;
  text += std::string(" (shooter '") + rule.shooter + "'";
  if (rule.invulnerable) text += ", invulnerable";
  return text + ")";
}

class MyContactListenerTest : public PlayWorldTest {
 protected:
  void SetUp() override {
    PlayWorldTest::SetUp();
    imgParticleCometExplosion = std::make_shared<TImage>();
    imgParticleDust = std::make_shared<TImage>();
    particleList.clear();
    score = 0;
  }
  void TearDown() override {
    particleList.clear();
    imgParticleCometExplosion = imgParticleDust = nullptr;
    score = 0;
    PlayWorldTest::TearDown();
  }

  // A body of the kind at the point; the ship's own body stands in for "ship", and "" is a body
  // without a tag.
  static b2Body* Place(const std::string& kind, b2Vec2 at, const std::string& shooter) {
    if (kind == "ship") {
      shipBody->SetTransform(at, 0);
      return shipBody;
    }
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = at;
    b2Body* body = physicsWorld->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    body->CreateFixture(&circle, 1.0f);
    if (kind.empty()) return body;
    TUserData* tag = AttachUserData(body, MakeUserData(kind));
    if (kind == "bullet") tag->Source = shooter;
    return body;
  }

  const TImage* BurstImage(Burst burst) const {
    return burst == Burst::Comet ? imgParticleCometExplosion.get() : imgParticleDust.get();
  }

  // Reports one contact point of a fresh pair and checks every effect of the rule.
  void Check(const Rule& rule, bool swapped) {
    SCOPED_TRACE(Describe(rule, swapped));
    world->Init(-50, -40, 50, 40, 0, 0);
    sounds->plays.clear();
    particleList.clear();
    score = 0;
    ship()._kills = 0;
    ship()._weapon = 0;
    ship().Shield.percentage = SHIELD;
    ship()._invulnerable = rule.invulnerable;

    b2Body* a = Place(rule.kindA, AT_A, rule.shooter);
    b2Body* b = Place(rule.kindB, AT_B, rule.shooter);
    b2Body* first = swapped ? b : a;
    b2Body* second = swapped ? a : b;
    world->contactlistener->Add(first, second);

    std::multiset<std::string> marked;
    for (b2Body* body : world->bodyList) marked.insert(KindOf(body));
    EXPECT_EQ(marked, rule.marked);
    EXPECT_EQ(score, rule.score);
    EXPECT_EQ(ship()._kills, rule.kills);
    EXPECT_EQ(ship().Shield.percentage, rule.shield);
    EXPECT_EQ(ship()._weapon, rule.weapon);
    EXPECT_EQ(sounds->countOf("ShieldsUp1"), rule.shieldUp ? 1 : 0);

    const auto explosions = sounds->playsOf("Explo1");
    ASSERT_EQ(explosions.size(), rule.sound == Sound::None ? 0u : 1u);
    if (rule.sound != Sound::None) {
      const auto& play = explosions[0];
      EXPECT_EQ(play.startPaused, rule.sound == Sound::Paused);
      EXPECT_TRUE(play.track);
      EXPECT_FALSE(play.looped);
      EXPECT_FALSE(play.sound->paused);
      // Panned by the first body of the report, whichever body the rule is about.
      EXPECT_FLOAT_EQ(play.sound->pan, first->GetPosition().x / 40.0f);
    }

    b2Body* comet = std::string(rule.kindA) == "comet"   ? a
                    : std::string(rule.kindB) == "comet" ? b
                                                         : nullptr;
    if (comet) {
      EXPECT_EQ(UserDataOf(comet)->HitBy, rule.hitBy);
    }

    const int expectedCount = rule.burst == Burst::Comet ? 50
                              : rule.burst == Burst::Dust ? 20
                              : rule.burst == Burst::Pickup ? 40
                                                            : 0;
    ASSERT_EQ(ParticleCount(), expectedCount);
    if (expectedCount == 0) return;
    const b2Vec2 at = std::string(rule.kindA) == rule.burstAt ? AT_A : AT_B;
    const int green = rule.burst == Burst::Pickup ? 200 : 255;
    int wrong = 0;
    particleList.forEach([&](TParticle& p) {
      const bool right = p._X == at.x * 10 && p._Y == -at.y * 10 &&
                         p._img.get() == BurstImage(rule.burst) && p._r == 255 && p._g == green &&
                         p._B == green && p._tr == 10 && p._tg == 10 && p._tb == 10 &&
                         p._z == 0 && !p._fade;
      if (!right) ++wrong;
    });
    EXPECT_EQ(wrong, 0) << "particles not at the " << rule.burstAt << " or not as the burst";
  }
};

TEST_F(MyContactListenerTest, EachRuleAppliesToItsPairInEitherOrder) {
  for (const Rule& rule : RULES) {
    Check(rule, false);
    Check(rule, true);
  }
}

TEST_F(MyContactListenerTest, EveryOtherPairOfKindsOnlyCollides) {
  auto isRule = [](const std::string& x, const std::string& y) {
    return std::any_of(std::begin(RULES), std::end(RULES), [&](const Rule& r) {
      return (x == r.kindA && y == r.kindB) || (x == r.kindB && y == r.kindA);
    });
  };
  int pairs = 0;
  for (std::size_t i = 0; i < std::size(KINDS); ++i) {
    for (std::size_t j = i; j < std::size(KINDS); ++j) {
      if (isRule(KINDS[i], KINDS[j])) continue;
      if (std::string(KINDS[i]) == "ship" && std::string(KINDS[j]) == "ship") continue;
      const Rule nothing{KINDS[i], KINDS[j], "human", false, {}, 0, 0, SHIELD, 0,
                         Sound::None, Burst::None, "", "", false};
      Check(nothing, false);
      Check(nothing, true);
      ++pairs;
    }
  }
  EXPECT_EQ(pairs, 34);  // 45 pairs of nine kinds, less ten rules and the one ship
}

TEST_F(MyContactListenerTest, RulesApplyWithoutASoundEngine) {
  soundEngine.reset();
  sounds = nullptr;
  b2Body* shot = Place("bullet", AT_A, "human");
  b2Body* comet = Place("comet", AT_B, "");
  world->contactlistener->Add(shot, comet);
  EXPECT_EQ(score, 10);
  EXPECT_EQ(ship()._kills, 1);
  EXPECT_EQ(world->bodyList.size(), 2u);
  EXPECT_EQ(ParticleCount(), 50);
}

// ---- the rules inside real steps ------------------------------------------------------------

// A comet with a diamond outline of radius 3: its four triangles meet on the axes.
b2Body* DiamondComet(b2Vec2 at) {
  const std::vector<triPoint> outline = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
  auto tag = MakeUserData("comet");
  b2Body* body = BuildOutlineBody(outline, *tag, at.x, at.y, OutlineMaterial{});
  AttachUserData(body, std::move(tag));
  return body;
}

TEST_F(MyContactListenerTest, AShotStrikingTwoTrianglesAtOnceCountsTwice) {
  shipBody->SetTransform(b2Vec2(0, 25), 0);  // out of the way
  DiamondComet(b2Vec2(0, 0));
  // Straight at the corner where the first and the closing triangle meet.
  ShootAsThePlayer(b2Vec2(15, 0), b2Vec2(-50, 0));
  // A destroyed body's memory is soon another body's, so bodies are followed by their kinds.
  int steps = 0;
  while (!bodiesOfKind("bullet").empty() && steps++ < 60) world->DoStep();

  EXPECT_TRUE(bodiesOfKind("bullet").empty());
  EXPECT_TRUE(bodiesOfKind("comet").empty());
  EXPECT_EQ(score, 20);
  EXPECT_EQ(ship()._kills, 2);
  EXPECT_EQ(sounds->countOf("Explo1"), 2);
  EXPECT_EQ(ParticleCount(), 100);
  EXPECT_GE(bodiesOfKind("splinter").size(), 3u);
  EXPECT_TRUE(world->bodyList.empty());
}

TEST_F(MyContactListenerTest, AShieldPickupFlownIntoStaysAndShotItIsCollected) {
  ship().Shield.percentage = 30;
  gameField->PowerUp.emplace();
  gameField->PowerUp->Create();
  b2Body* pickup = gameField->PowerUp->m_PowerUp;
  pickup->SetTransform(b2Vec2(6, 0), 0);
  pickup->SetLinearVelocity(b2Vec2(-10, 0));  // into the ship at the centre
  for (int i = 0; i < 40; ++i) world->DoStep();
  EXPECT_EQ(bodiesOfKind("powerUp").size(), 1u);
  EXPECT_EQ(gameField->PowerUp->m_PowerUp, pickup);
  EXPECT_EQ(score, 0);
  EXPECT_EQ(ship().Shield.percentage, 30);

  pickup->SetTransform(b2Vec2(-20, 10), 0);
  pickup->SetLinearVelocity(b2Vec2(0, 0));
  shipBody->SetLinearVelocity(b2Vec2(0, 0));
  ShootAsThePlayer(b2Vec2(-20, 0), b2Vec2(0, 50));
  for (int i = 0; i < 20 && gameField->PowerUp->m_PowerUp; ++i) world->DoStep();
  EXPECT_EQ(gameField->PowerUp->m_PowerUp, nullptr);
  EXPECT_TRUE(bodiesOfKind("powerUp").empty());
  EXPECT_EQ(score, 500);
  EXPECT_EQ(ship().Shield.percentage, 100);
  EXPECT_EQ(sounds->countOf("ShieldsUp1"), 1);
  EXPECT_TRUE(bodiesOfKind("bullet").empty());
}

}  // namespace
