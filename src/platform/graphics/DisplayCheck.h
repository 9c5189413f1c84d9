// Whether there is a display for the game to be seen on, asked before anything else is made.
#pragma once

/// Opens the system's video and makes sure that it reaches a display a player can see. When it
/// does not, writes one line saying why to stderr, closes the video again and returns false.
/// With no display at all the system's video falls back on drivers that draw into memory; those
/// count only when asked for by name (SDL_VIDEODRIVER), as the headless tests and the benchmark
/// do. OpenGraphics then finds the video open.
bool CheckDisplay();

/// True when the open video draws into memory only (the tests' and the benchmark's off-screen
/// driver): nobody sees its surface, and its swap waits for nothing.
bool VideoShowsNothing();
