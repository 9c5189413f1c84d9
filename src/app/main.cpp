// STARWRACK: start up, run one frame of the game's state machine per displayed frame until the
// window is closed, then end.
#include "app/Startup.h"
#include "platform/App.h"

int main() {
  StartUp(StartupOptions{});
  RunMainLoop();
  ShutDown();
  EndProgram();
  return 0;
}
