/*
 * Fills start-up options so that the seed comes from the caller rather than the clock, with the
 * game windowed.
 */
#include "support/TestStartup.h"

#include <utility>

StartupOptions TestStartupOptions(int seed, std::unique_ptr<TISoundEngine> engine) {
  StartupOptions options;
  options.fullScreen = false;
  options.seedFromClock = false;
  options.seed = seed;
  options.soundEngine = engine ? std::move(engine) : CreateSilentSoundEngine();
  return options;
}
