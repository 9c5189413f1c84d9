// Thirty minutes of game time with the autopilot, as fast as the machine runs it: every wave,
// deaths, game overs, names typed into the table, the title left alone for the attract loop.
// Nothing may crash (the sanitizer build runs it too, and its leak check runs at the end), and
// once warmed up neither the particles nor the heap may keep growing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator counts what is live; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "app/Globals.h"
#include "fsm/StateIds.h"
#include "harness/Autopilot.h"
#include "harness/GameRun.h"
#include "render/ParticleList.h"

namespace {

constexpr int FRAMES_PER_MINUTE = 85 * 60;
constexpr int MINUTES = 30;
// The first games fill the particle slots, the high-score table and the drivers' caches.
constexpr int WARM_MINUTES = 5;

// Bytes the program holds on the heap right now.
long HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long>(info.uordblks + info.hblkhd);
#endif
}

}  // namespace

TEST(SoakTest, ThirtyMinutesOfAutopilotPlayStayFlat) {
  GameRunOptions options;
  options.seed = 30;
  TGameRun run(std::move(options));
  TAutopilot pilot;
  run.setInput(&pilot);

  // Per minute: the most particles alive in a frame, and the heap each time the title comes
  // back (every wave's world and particles are gone then, so the visits compare like with like).
  std::vector<int> particlePeak(MINUTES, 0);
  std::vector<long> heapAtTitle;
  std::vector<int> titleMinute;
  int lastState = run.state();
  while (!run.ended() && run.frame() < MINUTES * FRAMES_PER_MINUTE) {
    run.step();
    const int minute = (run.frame() - 1) / FRAMES_PER_MINUTE;
    particlePeak[minute] = std::max(particlePeak[minute], particleList.count());
    if (run.state() == STATE_INTRO && lastState != STATE_INTRO) {
      heapAtTitle.push_back(HeapInUse());
      titleMinute.push_back(minute);
    }
    lastState = run.state();
  }
  ASSERT_FALSE(run.ended());

  const GameRunTotals& totals = run.totals();
  std::printf("%d games, %d game overs, %d names, %d attract loops, %d kills, %d deaths\n",
              pilot.gamesStarted(), totals.entered[STATE_GAMEOVER], pilot.namesTyped(),
              pilot.attractLoops(), totals.kills, totals.deaths);
  // The whole game came round, more than once.
  for (int state : {STATE_PLAY_WAVE1, STATE_PLAY_WAVE2, STATE_PLAY_WAVE3, STATE_GAMEOVER,
                    STATE_HIGHSCORE, STATE_CREDITS}) {
    EXPECT_GE(totals.entered[state], 2) << "state " << state;
  }
  EXPECT_GE(pilot.namesTyped(), 2);
  EXPECT_GE(pilot.attractLoops(), 2);
  EXPECT_GT(totals.deaths, 3);

  // Particles: a late minute's busiest frame lies, typically, in the range of the warm minutes'
  // play. Particles that were never let go would lift every late minute; one burst of a few
  // dozen contact points at once lifts one frame of one minute, by the luck of the field, and
  // says nothing of growth. So the median of the late minutes is judged, not their single peak.
  const int warmPeak = *std::max_element(particlePeak.begin() + 1, particlePeak.begin() + WARM_MINUTES * 2);
  std::vector<int> late(particlePeak.begin() + MINUTES / 2, particlePeak.end());
  std::nth_element(late.begin(), late.begin() + late.size() / 2, late.end());
  const int lateTypical = late[late.size() / 2];
  const int latePeak = *std::max_element(late.begin(), late.end());
  std::printf("particles: most in a minute %d (minutes 2-10); minutes 16-30 typically %d, at most %d\n",
              warmPeak, lateTypical, latePeak);
  EXPECT_GT(warmPeak, 0);
  EXPECT_LE(lateTypical, warmPeak * 3 / 2);

  // Heap: every return to the title after the warm-up holds no more than the first one did,
  // give or take a little for buffers that grow to the busiest frame seen so far.
  constexpr long SLACK = 2 * 1024 * 1024;
  long warmHeap = -1;
  for (std::size_t i = 0; i < heapAtTitle.size(); ++i) {
    if (titleMinute[i] < WARM_MINUTES) continue;
    if (warmHeap < 0) warmHeap = heapAtTitle[i];
    EXPECT_LE(heapAtTitle[i], warmHeap + SLACK) << "title visit in minute " << titleMinute[i];
  }
  ASSERT_GE(warmHeap, 0) << "the title never came back after the warm-up";
  std::printf("heap at the title: %.1f MB first after warm-up, %.1f MB last\n",
              static_cast<double>(warmHeap) / 1e6,
              static_cast<double>(heapAtTitle.back()) / 1e6);
}
