// The busiest frame for comet making: a wave start that creates ten comets at once, each cut
// out of the rock texture on the GPU. Prints the time of ten creations, the GPU's work included
// (a one-pixel read waits for it), over many rounds. Runs without a display on the offscreen
// driver unless SDL_VIDEODRIVER says otherwise.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "app/Globals.h"
#include "objects/Comet.h"
#include "physics/Settings.h"
#include "physics/UserData.h"
#include "physics/World.h"
#include "platform/files/EmbeddedFiles.h"
#include "platform/graphics/Graphics.h"
#include "base/Random.h"

namespace {

using BenchClock = std::chrono::steady_clock;

void DestroyComets() {
  for (b2Body* b = physicsWorld->GetBodyList(); b;) {
    b2Body* next = b->GetNext();
    if (KindOf(b) == "comet") DestroyTaggedBody(b);
    b = next;
  }
  // A step empties the engine's list of moved shapes, as every frame of a wave does.
  world->DoStep();
}

// Processor time of this process and all its threads (the software GL driver renders on
// threads of its own), in milliseconds. Other programs on the machine do not count into it.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Cost {
  double wallMs;
  double cpuMs;
};

// Ten comets, GPU work included.
Cost TenComets() {
  const auto start = BenchClock::now();
  const double cpu = CpuMs();
  for (int i = 0; i < 10; ++i) TComet::Create(static_cast<float>(i * 6 - 30), 0, 0, 0);
  ReadPixels(0, 0, 1, 1);
  const Cost cost{std::chrono::duration<double, std::milli>(BenchClock::now() - start).count(),
                  CpuMs() - cpu};
  DestroyComets();
  return cost;
}

void Report(const char* what, std::vector<Cost> costs) {
  std::vector<double> wall, cpu;
  for (const Cost& c : costs) {
    wall.push_back(c.wallMs);
    cpu.push_back(c.cpuMs);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  const std::size_t n = costs.size();
  std::printf("  %-18s wall best %6.3f ms, median %6.3f ms; processor time median %6.3f ms\n",
              what, wall.front(), wall[n / 2], cpu[n / 2]);
}

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!OpenGraphics(SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0, 0)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  RegisterEmbeddedAssets();
  AutoMidHandle(true);
  imgCometTexture = LoadAnimImage("incbin::Graphics\\TexAster.png", 128, 128, 0, 7,
                                  FILTEREDIMAGE | MIPMAPPEDIMAGE);
  SeedRnd(1);
  settings = std::make_unique<TSettings>();
  world = std::make_unique<TWorld>();
  world->Init(-50, -40, 50, 40, 0, 0);

  TenComets();  // the driver compiles and allocates on first use
  constexpr int ROUNDS = 200;
  std::vector<Cost> withCutOuts, bodiesOnly;
  for (int i = 0; i < ROUNDS; ++i) withCutOuts.push_back(TenComets());
  SetGraphicsBackend(GraphicsBackend::Null);
  for (int i = 0; i < ROUNDS; ++i) bodiesOnly.push_back(TenComets());
  SetGraphicsBackend(GraphicsBackend::GL);

  std::printf("ten comets at a wave start, %d rounds (frame budget 11.76 ms)\n", ROUNDS);
  Report("with the cut-outs", withCutOuts);
  Report("bodies only", bodiesOnly);

  world->Free();
  world.reset();
  settings.reset();
  imgCometTexture = nullptr;
  CloseGraphics();
  return 0;
}
