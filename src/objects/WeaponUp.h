// The weapon pickup: shot by the player, it gives the triple shot.
#pragma once

#include "objects/Pickup.h"

class TWeaponUp : public TPickup {
 public:
  TWeaponUp();
  b2Body*& pickupBody() override { return m_WeaponUp; }

  b2Body* m_WeaponUp = nullptr;
};
