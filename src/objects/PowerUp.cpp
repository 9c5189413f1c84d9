/*
 * Constructs the shield pickup with its own sound and the body kind "powerUp".
 */
#include "objects/PowerUp.h"

#include "app/Globals.h"

TPowerUp::TPowerUp() : TPickup(sndPowerUp1, "powerUp") {}
