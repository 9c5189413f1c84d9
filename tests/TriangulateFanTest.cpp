// Outline triangulation and the bodies built from outlines.
#include <gtest/gtest.h>

#include <cmath>

#include <box2d/box2d.h>

#include "app/Globals.h"
#include "physics/OutlineBody.h"
#include "physics/TriangulateFan.h"
#include "physics/UserData.h"
#include "physics/World.h"
#include "support/PlayWorld.h"

namespace {

// Places n points evenly on a circle, counterclockwise from (radius, 0); n of 0 gives an empty
// outline.
std::vector<triPoint> RegularOutline(int n, float radius = 2.0f) {
  std::vector<triPoint> outline;
  for (int i = 0; i < n; ++i) {
    const float a = 2.0f * b2_pi * static_cast<float>(i) / static_cast<float>(n);
    outline.push_back(triPoint::Create(radius * std::cos(a), radius * std::sin(a)));
  }
  return outline;
}

// Twice the signed area of the triangle; it is positive when p1, p2, p3 run counterclockwise.
float Cross(const tri& t) {
  return (t.p2.X - t.p1.X) * (t.p3.Y - t.p1.Y) - (t.p2.Y - t.p1.Y) * (t.p3.X - t.p1.X);
}

// Exact comparison, because the fan is expected to carry the outline's points unchanged.
bool Same(const triPoint& a, const triPoint& b) { return a.X == b.X && a.Y == b.Y; }

TEST(TriangulateFan, FewerThanThreePointsGiveNoTriangles) {
  for (int n : {0, 1, 2}) EXPECT_TRUE(TriangulateFan(RegularOutline(n)).empty()) << n;
}

TEST(TriangulateFan, OneCounterClockwiseTrianglePerPointMeetingAtTheOrigin) {
  for (int n : {3, 4, 8, 11, 16}) {
    SCOPED_TRACE(n);
    const auto outline = RegularOutline(n);
    const auto fan = TriangulateFan(outline);
    ASSERT_EQ(fan.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      EXPECT_TRUE(Same(fan[i].p1, outline[i]));
      EXPECT_TRUE(Same(fan[i].p2, outline[(i + 1) % n]));
      EXPECT_TRUE(Same(fan[i].p3, triPoint::Create(0, 0)));
      // Each point, its successor and the origin must turn counterclockwise.
      EXPECT_GT(Cross(fan[i]), 0.0f);
    }
  }
}

TEST(TriangulateFan, TheClosingTriangleJoinsTheLastPointToTheFirst) {
  const std::vector<triPoint> square = {
      triPoint::Create(1, 0), triPoint::Create(0, 1), triPoint::Create(-1, 0),
      triPoint::Create(0, -1)};
  const auto fan = TriangulateFan(square);
  ASSERT_EQ(fan.size(), 4u);
  EXPECT_TRUE(Same(fan[3].p1, triPoint::Create(0, -1)));
  EXPECT_TRUE(Same(fan[3].p2, triPoint::Create(1, 0)));
  EXPECT_TRUE(Same(fan[3].p3, triPoint::Create(0, 0)));
}

TEST(TriangulateFan, AConcaveOutlineStillGivesConvexTriangles) {
  // A star: every other point pulled in; a single polygon of it would not be convex.
  std::vector<triPoint> star = RegularOutline(10);
  // Odd-indexed points are pulled to 0.4 of the radius. The origin still lies inside, so each fan
  // triangle stays counterclockwise.
  for (std::size_t i = 1; i < star.size(); i += 2) {
    star[i].X *= 0.4f;
    star[i].Y *= 0.4f;
  }
  const auto fan = TriangulateFan(star);
  ASSERT_EQ(fan.size(), star.size());
  for (const tri& t : fan) EXPECT_GT(Cross(t), 0.0f);
}

class OutlineBodyTest : public PlayWorldTest {};

TEST_F(OutlineBodyTest, OneTriangleShapePerOutlinePointInOutlineOrder) {
  std::vector<triPoint> outline = RegularOutline(9, 3.0f);
  outline[4].X *= 0.7f;  // slightly concave, as comets are
  outline[4].Y *= 0.7f;
  TUserData tag;
  const OutlineMaterial rock{1.0f, 0.5f, 0.1f};
  // Builds the body at position (12, -7) from a nine-point outline with one point pulled in.
  b2Body* body = BuildOutlineBody(outline, tag, 12, -7, rock);

  EXPECT_EQ(body->GetType(), b2_dynamicBody);
  EXPECT_EQ(body->GetPosition(), b2Vec2(12, -7));
  EXPECT_EQ(body->GetAngle(), 0.0f);
  EXPECT_EQ(UserDataOf(body), nullptr) << "the caller hands the tag over";

  ASSERT_EQ(tag.redVertsList.size(), outline.size());
  ASSERT_EQ(tag.vertsList.size(), outline.size());
  // The build leaves one triangle per outline point in the global cometList, read below for the
  // area.
  ASSERT_EQ(cometList.size(), outline.size());
  float area = 0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    EXPECT_EQ(tag.redVertsList[i].vertice, b2Vec2(outline[i].X, outline[i].Y));
    const auto& t = tag.vertsList[i];
    const triPoint& next = outline[(i + 1) % outline.size()];
    EXPECT_EQ(t[0], b2Vec2(outline[i].X, outline[i].Y));
    EXPECT_EQ(t[1], b2Vec2(next.X, next.Y));
    EXPECT_EQ(t[2], b2Vec2(0, 0));
    // Half of each cross product is that triangle's area; the sum is the whole outline's area.
    area += 0.5f * Cross(cometList[i]);
  }

  int shapes = 0;
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    ++shapes;
    EXPECT_EQ(f->GetShape()->GetType(), b2Shape::e_polygon);
    EXPECT_EQ(static_cast<b2PolygonShape*>(f->GetShape())->m_count, 3);
    EXPECT_FLOAT_EQ(f->GetDensity(), 1.0f);
    EXPECT_FLOAT_EQ(f->GetFriction(), 0.5f);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.1f);
    EXPECT_FALSE(f->IsSensor());
  }
  EXPECT_EQ(shapes, static_cast<int>(outline.size()));
  // With density 1, Box2D's mass equals the summed area of the fixtures.
  EXPECT_NEAR(body->GetMass(), area, 1e-3) << "the mass covers the whole outline";
  DestroyTaggedBody(body);
}

TEST_F(OutlineBodyTest, EachBuildReplacesTheTriangleList) {
  TUserData first, second;
  // {} gives the default material; only the triangle count matters here.
  DestroyTaggedBody(BuildOutlineBody(RegularOutline(12), first, 0, 0, {}));
  DestroyTaggedBody(BuildOutlineBody(RegularOutline(5), second, 0, 0, {}));
  // Holds only the second build's 5 triangles, not 12 + 5 = 17, so each build replaces the list.
  EXPECT_EQ(cometList.size(), 5u);
}

}  // namespace
