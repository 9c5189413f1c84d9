// A message that a state machine hands to its current state (HandleMessage -> OnMessage).
// States that take messages derive their own kinds from it and look at them with dynamic_cast.
#pragma once

class TFSMMessage {
 public:
  virtual ~TFSMMessage() = default;
};
