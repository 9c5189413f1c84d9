#include "platform/graphics/EarClipping.h"

namespace {
struct P {
  double x, y;
};

P At(const float* xy, int i) { return {xy[2 * i], xy[2 * i + 1]}; }

double Cross(P o, P a, P b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Inside or on the edge of the triangle abc, which is wound positively.
bool InTriangle(P p, P a, P b, P c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

bool Same(P a, P b) { return a.x == b.x && a.y == b.y; }
}  // namespace

void EarClip(const float* xy, int pointCount, std::vector<int>& triangles, std::vector<int>& work) {
  if (pointCount < 3) return;
  double area2 = 0;
  for (int i = 0, j = pointCount - 1; i < pointCount; j = i++) {
    P a = At(xy, j), b = At(xy, i);
    area2 += a.x * b.y - b.x * a.y;
  }
  // Walk the points so that the polygon winds positively; ears then turn positively too.
  work.clear();
  for (int i = 0; i < pointCount; ++i) work.push_back(area2 >= 0 ? i : pointCount - 1 - i);

  int m = pointCount;
  int start = 0;
  while (m > 3) {
    int ear = -1;
    int flat = -1;
    for (int k = 0; k < m && ear < 0; ++k) {
      int i = (start + k) % m;
      int ia = work[(i + m - 1) % m], ib = work[i], ic = work[(i + 1) % m];
      P a = At(xy, ia), b = At(xy, ib), c = At(xy, ic);
      double turn = Cross(a, b, c);
      if (turn <= 0) {
        if (turn == 0 && flat < 0) flat = i;
        continue;
      }
      bool blocked = false;
      for (int q = 0; q < m && !blocked; ++q) {
        int iq = work[q];
        if (iq == ia || iq == ib || iq == ic) continue;
        P p = At(xy, iq);
        if (Same(p, a) || Same(p, b) || Same(p, c)) continue;
        blocked = InTriangle(p, a, b, c);
      }
      if (!blocked) ear = i;
    }
    if (ear < 0) {
      // No proper ear: the outline crosses itself or runs straight. A straight point adds no
      // area and can go; otherwise cut where the walk stands so that the fill still ends.
      if (flat >= 0) {
        work.erase(work.begin() + flat);
        --m;
        start = flat % m;
        continue;
      }
      ear = start % m;
    }
    triangles.push_back(work[(ear + m - 1) % m]);
    triangles.push_back(work[ear]);
    triangles.push_back(work[(ear + 1) % m]);
    work.erase(work.begin() + ear);
    --m;
    start = ear % m;
  }
  triangles.push_back(work[0]);
  triangles.push_back(work[1]);
  triangles.push_back(work[2]);
}
