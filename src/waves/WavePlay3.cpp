/*
 * Wave 3 uses comets from every edge and a 50-second clock, applies the given gravity, and sets
 * the star direction to (0, 0, 0.01f, 1).
 */
#include "waves/WavePlay3.h"

#include "app/Globals.h"
#include "physics/World.h"
#include "render/StarField.h"
#include "waves/RandWave3.h"

TWavePlay3::TWavePlay3() {
  _randomizer = std::make_unique<RandWave3>();
  _countDown = true;
  _timeout = 50;
}

void TWavePlay3::_setGrav(float x, float y) {
  _grav.Set(x, y);
  if (world) world->SetGravity(_grav);
}

void TWavePlay3::updateStarField() {
  if (starField) starField->_setDir(0, 0, 0.01f, 1);
}
