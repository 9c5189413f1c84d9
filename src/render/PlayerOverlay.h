// What the game shows over any frame for the player's own controls: the banner of a paused
// wave and the volumes after a volume key. Both are drawn in the game's stroke lettering,
// leave the drawing state as they found it, and are placed on the 800x600 frame itself,
// wherever its origin was put.
#pragma once

#include <string>

/// "PAUSED" across the middle of the frame, with a line on how to go on: the pause key's name
/// ("P"), the Pause key and a pad's Start.
void DrawPausedBanner(const std::string& pauseKey);
/// The music and effects volumes (0..steps) as rows of boxes in the bottom-right corner, greyed
/// under "SOUND OFF" while muted.
void DrawVolumeIndicator(int music, int effects, int steps, bool muted);
