// What the real binary lets be heard, captured by SDL's disk audio driver (the mix as raw
// 44.1 kHz 16-bit stereo, written in real time) while the title plays and then while wave 1 is
// played with fire held: a busy field must never reach full scale, and stay about as loud as
// the music on the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/EndToEnd.h"
#include "support/RawAudio.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t SECOND = 2 * 44100;  // samples in one second of stereo

/// RMS in dB of full scale of samples [from, to).
double Rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
  return 10 * std::log10(sum / double(to - from) / (32768.0 * 32768.0) + 1e-12);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool HudRed(int r, int g, int b) { return r > 150 && g < 80 && b < 80; }

TEST(MixEndToEnd, ABusyWaveNeverReachesFullScaleAndStaysAboutAsLoudAsTheTitleMusic) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  const std::string capture = dir.file("mix.raw");
  // One field every run: with comets placed by the clock, some waves were busy enough to land
  // on the loudness bound and others well below it.
  GameProcess game(x.display(), dir.path(),
                   {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture}, {"--seed", "3"});
  ASSERT_TRUE(game.waitForWindow(15000));
  const Clock::time_point shown = Clock::now();

  std::this_thread::sleep_for(std::chrono::milliseconds(3500));  // the title and its music
  ASSERT_TRUE(game.key("space"));
  // Wave 1 is on once its head-up display shows.
  const std::string shot = dir.file("wave.png");
  bool wave = false;
  for (int attempt = 0; attempt < 25 && !wave; ++attempt) {
    wave = game.screenshot(shot) && CountPixels(shot, 0, 0, 800, 600, HudRed) > 50;
    if (!wave) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(wave) << "wave 1 never showed";
  const Clock::time_point firing = Clock::now();
  ASSERT_TRUE(game.keyDown("space"));
  for (int turn = 0; turn < 7; ++turn) {  // sweeping the field: shots, hits, splinters
    ASSERT_TRUE(game.keyDown("Left"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(game.keyUp("Left"));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }
  const Clock::time_point ceased = Clock::now();
  ASSERT_TRUE(game.keyUp("space"));
  ASSERT_TRUE(game.requestClose());
  ASSERT_EQ(game.waitExit(15000), 0);

  const std::vector<std::int16_t> samples = ReadRawAudio(capture);
  const auto clipped = std::count_if(samples.begin(), samples.end(), [](std::int16_t s) {
    return s == INT16_MAX || s == INT16_MIN;
  });
  EXPECT_EQ(clipped, 0) << "samples at full scale";

  // The music begins the sound; the times of the keys are counted from the window, which
  // shows about when the music begins.
  std::size_t onset = 0;
  while (onset < samples.size() && std::abs(samples[onset]) < 30) ++onset;
  onset -= onset % 2;
  ASSERT_GT(samples.size(), onset + 3 * SECOND) << "no music on the title";
  const double title = Rms(samples, onset, onset + 3 * SECOND);
  EXPECT_GT(title, -19.0);
  EXPECT_LT(title, -14.0);

  // Every whole second of the field while fire was held, after the first hits.
  const auto at = [&](Clock::time_point t) {
    return onset + static_cast<std::size_t>(Seconds(t - shown) * 44100) * 2;
  };
  std::vector<double> busy;
  for (std::size_t from = at(firing) + SECOND; from + SECOND <= std::min(at(ceased), samples.size());
       from += SECOND) {
    busy.push_back(Rms(samples, from, from + SECOND));
  }
  ASSERT_GE(busy.size(), 4u);
  std::string seconds;
  for (double level : busy) seconds += std::to_string(level).substr(0, 6) + " ";
  std::printf("title %.1f dBFS; busy seconds %s(dBFS); samples at full scale %ld\n", title,
              seconds.c_str(), static_cast<long>(clipped));
  std::vector<double> sorted = busy;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  // The busy game sits around -18 to -12 dBFS. How busy a second is depends on which comets
  // break when, and that on timing the seed does not fix: the same build's median moves by
  // about a decibel from run to run (-12.2 to -13.7 measured), so the top of the band gets half
  // a decibel of room. A mix without headroom sat at -6.
  EXPECT_GT(median, -18.0) << seconds;
  EXPECT_LT(median, -11.5) << seconds;
  EXPECT_LT(sorted.back(), -10.0) << seconds;
  // The shots and explosions are heard over the music.
  EXPECT_GT(median, title + 1.0) << seconds << "title " << title;
}

}  // namespace
