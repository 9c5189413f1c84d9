// Sent to the current state when the program is about to end on a close request, so that a
// state holding something the player must not lose (a new high score) can keep it first.
#pragma once

#include "fsm/FSMMessage.h"

class TProgramEndMessage : public TFSMMessage {};
