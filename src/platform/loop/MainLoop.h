// The game's loop, run the way the platform wants it: on the desktop as a loop of its own, paced
// by FlipScreen; in the browser as a function the browser calls at each refresh of the display,
// which must return to it every time.
#pragma once

#include <functional>

/// Runs `frame` at the game's rate (hz frames a second of game time) until a close request
/// (AppTerminate), then `finished` once. On the desktop it returns after `finished`. In the
/// browser it returns at once, and each refresh runs the frames that fell due since the last,
/// only the last of them shown; a page being closed counts as a close request and runs
/// `finished` before the page goes.
void RunFrames(int hz, const std::function<void()>& frame, const std::function<void()>& finished);
