// Starting the game's tracked effects. Without a sound engine or a source (a test, or a source
// that did not load) nothing plays and no handle comes back; callers skip a missing handle.
#pragma once

#include "platform/sound/Sound.h"

/// Plays source once as a tracked effect without sound effects, paused or not.
TISoundPtr PlayEffect(TISoundSource* source, bool startPaused);
