#include "waves/Randomizer.h"

#include "app/Globals.h"
#include "physics/Settings.h"
#include "base/Random.h"

TRandomizer::Values TRandomizer::EdgeEntry(int edge, double r1, double r2, double r3) {
  static const TSettings defaults;
  const TSettings& s = settings ? *settings : defaults;
  const double X = s.cometXSpeed;
  const double Y = s.cometYSpeed;

  // Computed in double and rounded once: with r close to 1 an inward speed such as (r - 1) * X
  // is tiny but never 0, which rounding r to float first could make it.
  double v[4] = {};
  switch (edge) {
    case TOP:
      v[0] = (r1 * 2 - 1) * 40;
      v[1] = 30;
      v[2] = 3 * (r2 - 0.5) * Y;
      v[3] = (r3 - 1) * X;
      break;
    case LEFT:
      v[0] = -40;
      v[1] = (r1 * 2 - 1) * 30;
      v[2] = (1 - r2) * X;
      v[3] = 3 * (r3 - 0.5) * Y;
      break;
    case BOTTOM:
      v[0] = (r1 * 2 - 1) * 40;
      v[1] = -30;
      v[2] = 3 * (r2 - 0.5) * Y;
      v[3] = (1 - r3) * X;
      break;
    default:  // RIGHT
      v[0] = 40;
      v[1] = (r1 * 2 - 1) * 30;
      v[2] = (r2 - 1) * X;
      v[3] = 3 * (r3 - 0.5) * Y;
      break;
  }
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
          static_cast<float>(v[3])};
}

const TRandomizer::Values& TRandomizer::enterAt(int edge) {
  const double r1 = RndFloat();
  const double r2 = RndFloat();
  const double r3 = RndFloat();
  _vec = EdgeEntry(edge, r1, r2, r3);
  return _vec;
}
