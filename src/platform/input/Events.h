// The window's event pump, called by FlipScreen once per frame: keys, typed text and joystick
// movements go into the input state, a quit event becomes a close request, Alt+Enter switches
// between full screen and a window, and the window's size is noted when the player resizes it.
#pragma once

#include <functional>

void PumpEvents();
/// Called at the end of every PumpEvents, once the window's events are in: the one moment of a
/// frame at which input arrives, where a recording keeps it and a replay hands it back. Empty:
/// nothing is called.
void SetAfterPump(std::function<void()> afterPump);
/// Opens every joystick SDL reports and marks its port present in the input state.
void OpenJoysticks();
