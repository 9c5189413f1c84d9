// The game shown on simulated displays of several refresh rates, on the game's virtual clock:
// how evenly what moves moves from picture to picture, pictures repeated and steps never shown,
// input to picture, and processor time; each beside the same figures for one picture a step
// with the last step shown, as the game drew before it placed what moves between its steps.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct DisplayFigures {
  double evennessStar = 0;   ///< coefficient of variation of a drifting star's distance a picture
  double evennessComet = 0;  ///< the same for a comet moving at constant speed
  int pictures = 0;
  int repeated = 0;          ///< pictures that show nothing new since the one before
  int steps = 0;
  int neverShown = 0;        ///< steps whose places no picture showed
  double inputP50Ms = 0, inputP99Ms = 0;
  double cpuMsPerPicture = 0;
  double cpuMsPerSecond = 0;  ///< processor time per second of game time
};

struct DisplayResult {
  std::string name;
  double hz = 0;  ///< 0: variable refresh
  DisplayFigures today, smooth;
};

/// Plays the same autopilot game (seed) on each display for `steps` steps, drawing with GL.
std::vector<DisplayResult> RunDisplays(int seed, int steps);
void PrintDisplays(const std::vector<DisplayResult>& results);
void JsonDisplays(std::FILE* out, const std::vector<DisplayResult>& results);
