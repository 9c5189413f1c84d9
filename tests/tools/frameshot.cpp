// Draws the desktop game's own frames, for the browser tests to hold the browser's frames
// against: the game started as the tests' driven runs start it (seed 1, a virtual clock that
// moves 1000/85 ms a frame, the real GL renderer under SDL_VIDEODRIVER=offscreen), its frames
// saved as 800x600 PNG files. What depends on the seed (stars, particles, the glow's flicker)
// differs from the browser's game; everything else is frame for frame the same.
//   frameshot title DIR N...       the title screen after frame N of the run (frames from 1;
//                                  the title is the first screen): DIR/title-N.png
//   frameshot wave DIR SECONDS     a game started at once (Space on the title and on the wave
//                                  intro), its first wave left to play by itself, one frame in
//                                  the middle of each of its first SECONDS + 1 seconds:
//                                  DIR/wave-time-T.png, T being the seconds its clock shows
//   frameshot text DIR TEXT X Y SCALE...
//                                  TEXT in the vector font, white, at (X, Y) from the frame's
//                                  middle with x scale SCALE and y scale 1, on black:
//                                  DIR/text-SCALE.png (SCALE as given)
// Exit code 0 when every file was written; 2 for a command line it does not take.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fsm/StateIds.h"
#include "harness/GameRun.h"
#include "harness/InputScript.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "render/VectorText.h"

namespace {

constexpr int EXIT_USAGE = 2;
constexpr int FRAMES_PER_SECOND = 85;
// A wave intro takes Space only after its first frame; a few frames leave room for that.
constexpr int INTRO_SPACE_FRAME = 5;
// The wave intro and the wave appear within this many frames of the first Space.
constexpr int START_FRAMES = 50;

GameRunOptions DrawnRun() {
  GameRunOptions options;
  options.backend = GraphicsBackend::GL;
  return options;
}

bool Save(const std::string& path) {
  if (SaveScreenshot(path)) return true;
  std::fprintf(stderr, "frameshot: cannot write %s\n", path.c_str());
  return false;
}

bool ParseInt(const char* text, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < 0 || parsed > 100000) return false;
  value = static_cast<int>(parsed);
  return true;
}

int Title(const std::string& dir, const std::vector<int>& frames) {
  TGameRun run(DrawnRun());
  bool ok = true;
  for (const int frame : frames) {
    run.runUntil(frame);
    if (run.state() != STATE_INTRO) {
      std::fprintf(stderr, "frameshot: frame %d is not on the title\n", frame);
      return EXIT_FAILURE;
    }
    ok = Save(dir + "/title-" + std::to_string(frame) + ".png") && ok;
  }
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}

int Wave(const std::string& dir, int seconds) {
  TGameRun run(DrawnRun());
  TInputScript keys;
  keys.tap(0, KEY_SPACE).tap(INTRO_SPACE_FRAME, KEY_SPACE);
  run.setInput(&keys);
  while (run.state() != STATE_PLAY_WAVE1 && run.frame() < START_FRAMES) run.step();
  if (run.state() != STATE_PLAY_WAVE1) {
    std::fprintf(stderr, "frameshot: no wave after %d frames\n", START_FRAMES);
    return EXIT_FAILURE;
  }
  // The wave's first frame has run: its clock started at that frame's time.
  const int first = run.frame();
  bool ok = true;
  for (int second = 0; second <= seconds; ++second) {
    run.runUntil(first + second * FRAMES_PER_SECOND + FRAMES_PER_SECOND / 2);
    if (run.state() != STATE_PLAY_WAVE1) {
      std::fprintf(stderr, "frameshot: the wave ended before its %d seconds\n", seconds);
      return EXIT_FAILURE;
    }
    const int shown = 50 - second;
    ok = Save(dir + "/wave-time-" + std::to_string(shown) + ".png") && ok;
  }
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}

int Text(const std::string& dir, const std::string& text, float x, float y,
         const std::vector<std::string>& scales) {
  TGameRun run(DrawnRun());
  bool ok = true;
  for (const std::string& scale : scales) {
    ClearScreen();
    SetBlend(MASKBLEND);
    SetColor(255, 255, 255);
    DrawVectorText(text, x, y, std::strtof(scale.c_str(), nullptr), 1);
    ok = Save(dir + "/text-" + scale + ".png") && ok;
  }
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}

int Usage() {
  std::fprintf(stderr,
               "usage: frameshot title DIR N...\n"
               "       frameshot wave DIR SECONDS\n"
               "       frameshot text DIR TEXT X Y SCALE...\n");
  return EXIT_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
  // Drawn without a display, heard by nobody.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (argc < 4) return Usage();
  const std::string command = argv[1];
  // The run works in a scratch folder of its own: DIR is taken from where the tool started.
  const std::string dir = std::filesystem::absolute(argv[2]).string();
  if (command == "title") {
    std::vector<int> frames;
    int last = 0;
    for (int i = 3; i < argc; ++i) {
      int frame = 0;
      if (!ParseInt(argv[i], frame) || frame <= last) return Usage();
      frames.push_back(frame);
      last = frame;
    }
    return Title(dir, frames);
  }
  if (command == "wave" && argc == 4) {
    int seconds = 0;
    if (!ParseInt(argv[3], seconds) || seconds >= 50) return Usage();
    return Wave(dir, seconds);
  }
  if (command == "text" && argc >= 7) {
    return Text(dir, argv[3], std::strtof(argv[4], nullptr), std::strtof(argv[5], nullptr),
                std::vector<std::string>(argv + 6, argv + argc));
  }
  return Usage();
}
