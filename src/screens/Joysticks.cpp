#include "screens/Joysticks.h"

#include "platform/Input.h"

std::vector<int> EnumerateJoysticks() {
  std::vector<int> ports;
  const int count = JoyCount();
  if (count <= 0) return ports;
  // The array is sized once: a joystick plugged in while the ports are asked adds no pair.
  const std::size_t capacity = 2 * static_cast<std::size_t>(count);
  for (int port = 0; port <= 255 && ports.size() < capacity; ++port) {
    const int present = JoyPresent(port) ? 1 : 0;
    if (present > 0) {
      ports.push_back(present);
      ports.push_back(port);
    }
  }
  return ports;
}
