// The shield pickup: shot by the player, it fills the shield again.
#pragma once

#include "objects/Pickup.h"

class TPowerUp : public TPickup {
 public:
  TPowerUp();
  b2Body*& pickupBody() override { return m_PowerUp; }

  b2Body* m_PowerUp = nullptr;
};
