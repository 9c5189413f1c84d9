// Ear clipping, checked by what any correct triangulation must give: the triangles cover the
// polygon's area exactly, each lies inside it, and all turn the same way (none folds over).
#include "platform/graphics/EarClipping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Shoelace sum over each edge from point j to point i; its sign gives the winding, so a triangle
// turned the other way from the rest shows up as the opposite sign.
double SignedArea(const std::vector<float>& xy) {
  double a = 0;
  std::size_t n = xy.size() / 2;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    a += static_cast<double>(xy[2 * j]) * xy[2 * i + 1] - static_cast<double>(xy[2 * i]) * xy[2 * j + 1];
  }
  return a / 2;
}

// Even-odd ray cast toward +x. A point exactly on an edge may land on either side, which is why
// only triangle centroids are tested.
bool Inside(const std::vector<float>& xy, double px, double py) {
  bool in = false;
  std::size_t n = xy.size() / 2;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Reverses the order of the points, keeping each x,y pair together.
std::vector<float> Reversed(const std::vector<float>& xy) {
  std::vector<float> r;
  for (std::size_t i = xy.size(); i >= 2; i -= 2) {
    r.push_back(xy[i - 2]);
    r.push_back(xy[i - 1]);
  }
  return r;
}

}  // namespace

TEST(EarClippingTest, TrianglesCoverConvexAndConcaveOutlinesInEitherWinding) {
  struct Case {
    std::string name;
    std::vector<float> xy;
    int triangles;
  };
  // A slightly concave comet-like outline: a dent in an otherwise round shape.
  std::vector<float> comet;
  // Twelve points 30 degrees apart on a 30 by 20 ellipse, with radii alternating between 1.1 and
  // 0.95; point 4 is pulled in to 0.5 to make the dent.
  for (int i = 0; i < 12; ++i) {
    double r = i == 4 ? 0.5 : (i % 2 ? 0.95 : 1.1);
    comet.push_back(static_cast<float>(30 * r * std::cos(i * 30 * 3.14159265 / 180)));
    comet.push_back(static_cast<float>(20 * r * std::sin(i * 30 * 3.14159265 / 180)));
  }
  // Each expected count is points minus 2: the square has 4 points and gives 2, the U has 8 and
  // gives 6, the star has 10 and gives 8, and the comet has 12 and gives 10. The straight-edge
  // outline is held only to the upper bound, at most 3 triangles for its 5 points.
  const std::vector<Case> cases = {
      {"square", {0, 0, 10, 0, 10, 10, 0, 10}, 2},
      {"U", {0, 0, 90, 0, 90, 90, 60, 90, 60, 30, 30, 30, 30, 90, 0, 90}, 6},
      {"arrow", {0, 0, 50, 25, 0, 50, 15, 25}, 2},
      {"star", {0, -50, 12, -15, 48, -15, 19, 6, 29, 40, 0, 19, -29, 40, -19, 6, -48, -15, -12, -15}, 8},
      {"dented comet", comet, 10},
      {"points on a straight edge", {0, 0, 5, 0, 10, 0, 10, 10, 0, 10}, 2},
  };
  for (const Case& c : cases) {
    for (bool reverse : {false, true}) {
      SCOPED_TRACE(c.name + (reverse ? ", reversed" : ""));
      std::vector<float> xy = reverse ? Reversed(c.xy) : c.xy;
      std::vector<int> triangles, work;
      EarClip(xy.data(), static_cast<int>(xy.size() / 2), triangles, work);
      ASSERT_EQ(triangles.size() % 3, 0u);
      EXPECT_LE(static_cast<int>(triangles.size() / 3), static_cast<int>(xy.size() / 2) - 2);
      if (c.name != "points on a straight edge") {
        EXPECT_EQ(static_cast<int>(triangles.size() / 3), c.triangles);
      }
      double polygon = std::abs(SignedArea(xy)), covered = 0, turn = 0;
      for (std::size_t t = 0; t < triangles.size(); t += 3) {
        std::vector<float> tri;
        for (int k = 0; k < 3; ++k) {
          tri.push_back(xy[2 * triangles[t + k]]);
          tri.push_back(xy[2 * triangles[t + k] + 1]);
        }
        double area = SignedArea(tri);
        // The first triangle with a nonzero area sets the reference sign; a zero-area triangle
        // leaves `turn` at 0 and passes the check.
        if (turn == 0) turn = area;
        EXPECT_GE(area * turn, 0) << "triangle " << t / 3 << " is folded over";
        covered += std::abs(area);
        // Degenerate triangles are skipped here because their centroid lies on an edge, where
        // Inside can go either way.
        if (std::abs(area) > 1e-9) {
          EXPECT_TRUE(Inside(xy, (tri[0] + tri[2] + tri[4]) / 3.0, (tri[1] + tri[3] + tri[5]) / 3.0))
              << "triangle " << t / 3 << " lies outside";
        }
      }
      EXPECT_NEAR(covered, polygon, 1e-6 * polygon);
    }
  }
}

TEST(EarClippingTest, TooFewPointsGiveNothing) {
  const float xy[] = {0, 0, 1, 1};
  std::vector<int> triangles, work;
  // Two points and then zero points must both leave the output empty.
  EarClip(xy, 2, triangles, work);
  EarClip(xy, 0, triangles, work);
  EXPECT_TRUE(triangles.empty());
}
