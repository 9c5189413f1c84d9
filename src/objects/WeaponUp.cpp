/*
 * Constructs the weapon pickup with its own sound and the body kind "weaponUp".
 */
#include "objects/WeaponUp.h"

#include "app/Globals.h"

TWeaponUp::TWeaponUp() : TPickup(sndFrequence1, "weaponUp") {}
