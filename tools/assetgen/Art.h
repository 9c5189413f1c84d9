// The game's pictures, painted from code. Every function returns the whole picture at the size
// the game loads it with; the strips hold their frames left to right.
#pragma once

#include "Raster.h"

// The player ship points along -x of its pictures: the game draws it turned by 180 degrees minus
// its heading, so the nose must face left for the ship to fly nose first.
Raster PaintShipStrip();      ///< 4 frames of 35 x 34: engine off/on, single laser; off/on, triple
Raster PaintShip();           ///< 35 x 35
Raster PaintShipEnemy();      ///< 67 x 35
Raster PaintShipExplosion();  ///< 19 frames of 32 x 32
Raster PaintIcon(int size);   ///< size x size, the game's icon for desktops and its window

Raster PaintRockTextures();   ///< 7 frames of 128 x 128
Raster PaintComet();          ///< 65 x 58
Raster PaintSplinter();       ///< 18 x 17

Raster PaintPowerUp();        ///< 35 x 35, the shield boost
Raster PaintWeaponUp();       ///< 35 x 35, the triple laser
Raster PaintCompass();        ///< 40 x 40, an arrow along +x
Raster PaintCompassNeutral(); ///< 40 x 40
Raster PaintKeys();           ///< 110 x 75, arrow keys and space bar
Raster PaintJoystick();       ///< 300 x 292
Raster PaintLineTest();       ///< 128 x 128

Raster PaintSpark();          ///< 16 x 16
Raster PaintDust();           ///< 3 x 3
Raster PaintCometDebris();    ///< 5 x 5
Raster PaintEngineGlow();     ///< 4 x 4
