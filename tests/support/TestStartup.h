// How the in-process tests start the game: in a window rather than full screen, with a fixed
// seed so that every run plays alike, and without the audio device.
#pragma once

#include <memory>

#include "app/Startup.h"
#include "platform/sound/Sound.h"

/// Start-up options for a test: windowed, seeded with `seed`, sounding through `engine` (null:
/// silent). The table's file stays the one in the current folder.
StartupOptions TestStartupOptions(int seed, std::unique_ptr<TISoundEngine> engine = nullptr);
