// The game's loop, run the way the platform wants it: on the desktop as a loop of its own, a
// picture at each refresh of the display where vsync paces it, else paced by FlipScreen; in the
// browser as a function the browser calls at each refresh of the display, which must return to
// it every time.
#pragma once

#include <functional>

/// Runs `frame` (one step of the game, which draws its frame) at the game's rate (hz steps a
/// second of game time) until a close request (AppTerminate), then `finished` once. Each refresh
/// of the display runs the steps that fell due since the last, the events pumped before each,
/// and shows one picture (PresentPicture) with what moves placed between the last two steps by
/// the time elapsed. Where the display does not pace the pictures (no vsync to be had, or a
/// driver that ignores it, found by the time between presents) the desktop falls back to a
/// picture a step, each step presented and paced by FlipScreen. On the desktop it returns after
/// `finished`. In the browser it returns at once; a page being closed counts as a close request
/// and runs `finished` before the page goes.
void RunFrames(int hz, const std::function<void()>& frame, const std::function<void()>& finished);
