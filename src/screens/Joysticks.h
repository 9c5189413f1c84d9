// The joysticks found at start-up, for the title screen and the choice of controls.
#pragma once

#include <vector>

/// Pairs of (present flag, port number), one pair per joystick found, in port order; empty when
/// there is none.
std::vector<int> EnumerateJoysticks();
