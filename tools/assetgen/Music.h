// The title and in-game music: an arcade track with drums, bass, lead, arpeggio and pads.
#pragma once

#include "Dsp.h"

/// The whole loop, stereo. The sound is periodic: notes and echoes that ring past the end are
/// folded back onto the start, so played in a loop it has no seam.
Stereo MakeMusic();
