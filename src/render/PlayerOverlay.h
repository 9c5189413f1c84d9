// What the game shows over any frame for the player's own controls: the banner of a paused
// wave and the volumes after a volume key. Both are drawn in the game's stroke lettering,
// leave the drawing state as they found it, and are placed on the 800x600 frame itself,
// wherever its origin was put.
#pragma once

/// "PAUSED" across the middle of the frame, with a line on how to go on.
void DrawPausedBanner();
/// The music and effects volumes (0..steps) as rows of boxes in the bottom-right corner, greyed
/// under "SOUND OFF" while muted.
void DrawVolumeIndicator(int music, int effects, int steps, bool muted);
