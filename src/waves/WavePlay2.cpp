#include "waves/WavePlay2.h"

#include <box2d/b2_body.h>

#include "app/Globals.h"
#include "physics/World.h"
#include "render/StarField.h"
#include "waves/RandWave2.h"

namespace {

// Where the ship is along one axis: below -10, between -10 and 10, or above 10 units. Exactly
// on -10 or 10 it is in no band, and nothing changes.
enum Band { LOW, MIDDLE, HIGH, NO_BAND };

Band BandOf(float v) {
  if (v < -10) return LOW;
  if (v > 10) return HIGH;
  if (v > -10 && v < 10) return MIDDLE;
  return NO_BAND;
}

// Gravity pulls toward the ship's part of the field, 10 units/s^2 per component; a component
// given as 0 keeps its value. The stars drift (pixels per frame, screen y down) the way gravity
// pulls in the side columns, vertically against it in the middle column, and to the left when
// the ship is in the centre.
struct GravityRule {
  float gravX, gravY;
  float starX, starY;
};

constexpr GravityRule RULES[3][3] = {
    // ship's x below -10: ship's y below -10, between, above 10
    {{-10, -10, -1, 1}, {-10, 0, -1.5f, 0}, {-10, 10, -1, -1}},
    // ship's x between -10 and 10
    {{0, -10, 0, -1.5f}, {0, 0, -1, 0}, {0, 10, 0, 1.5f}},
    // ship's x above 10
    {{10, -10, 1, 1}, {10, 0, 1.5f, 0}, {10, 10, 1, -1}},
};

}  // namespace

TWavePlay2::TWavePlay2() {
  _randomizer = std::make_unique<RandWave2>();
  _floatingGrav = true;
  _countDown = false;
  _hitsOut = 100;
  _cometCap = 20;
}

void TWavePlay2::_setGrav(float /*x*/, float /*y*/) {
  // Between waves, or while the ship has no body, gravity stays as it was.
  if (shipBody) {
    const b2Vec2 p = shipBody->GetPosition();
    const Band a = BandOf(p.x);
    const Band b = BandOf(p.y);
    if (a != NO_BAND && b != NO_BAND) {
      const GravityRule& rule = RULES[a][b];
      if (rule.gravX != 0) _grav.x = rule.gravX;
      if (rule.gravY != 0) _grav.y = rule.gravY;
      sx = rule.starX;
      sy = rule.starY;
    }
  }
  if (world) world->SetGravity(_grav);
}

void TWavePlay2::updateStarField() {
  if (starField) starField->_setDir(sx, sy, 0, 1);
}
