// STARWRACK: start up, run one frame of the game's state machine per displayed frame until the
// window is closed, then end.
#include <cstdlib>

#include "app/Startup.h"
#include "platform/App.h"

int main() {
  // Without a display start-up has said why and made nothing.
  if (!StartUp(StartupOptions{})) return EXIT_FAILURE;
  RunMainLoop();
  ShutDown();
  EndProgram();
  return 0;
}
