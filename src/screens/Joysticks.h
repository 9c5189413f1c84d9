// The joysticks plugged in, for the title screen and the choice of controls.
#pragma once

#include <vector>

/// Pairs of (present flag, port number), one pair per joystick found, in port order; empty when
/// there is none.
std::vector<int> EnumerateJoysticks();
/// The same pairs into `ports`, which keeps its room: the title asks every frame.
void ListJoysticks(std::vector<int>& ports);
