// The game's sound effects, synthesised as mono 44.1 kHz sounds (not yet at their final level).
#pragma once

#include "Dsp.h"

Mono MakeLaserShot1();     ///< the single laser: a short falling zap
Mono MakeLaserShot2();     ///< the triple laser: three zaps over a thump
Mono MakeExplosion();      ///< a comet breaking up
Mono MakeBoo();            ///< the end of a game: a sad trombone
Mono MakeShieldHum();      ///< the shield boost drifting by, 8 seconds
Mono MakeWeaponSignal();   ///< the weapon upgrade drifting by, 8 seconds
Mono MakeShieldsUp();      ///< the shield refilled
Mono MakeWarning();        ///< low shield, played again and again
