/*
 * Wave 1 uses right-edge comets and a 50-second clock, applies the gravity it is given, and drifts
 * the stars left.
 */
#include "waves/WavePlay1.h"

#include "app/Globals.h"
#include "physics/World.h"
#include "render/StarField.h"
#include "waves/RandWave1.h"

TWavePlay1::TWavePlay1() {
  _randomizer = std::make_unique<RandWave1>();
  _countDown = true;
  _timeout = 50;
}

void TWavePlay1::_setGrav(float x, float y) {
  _grav.Set(x, y);
  if (world) world->SetGravity(_grav);
}

void TWavePlay1::updateStarField() {
  if (starField) starField->_setDir(-1, 0, 0, 1);
}
