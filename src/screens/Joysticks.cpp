/*
 * Lists the joysticks present as flat pairs, a constant 1 then the port, polled from port 0
 * upward.
 */
#include "screens/Joysticks.h"

#include "platform/input/Input.h"

std::vector<int> EnumerateJoysticks() {
  std::vector<int> ports;
  ListJoysticks(ports);
  return ports;
}

void ListJoysticks(std::vector<int>& ports) {
  ports.clear();
  for (int port = 0; port < MAX_JOYSTICKS; ++port) {
    if (JoyPresent(port)) {
      ports.push_back(1);
      ports.push_back(port);
    }
  }
}
