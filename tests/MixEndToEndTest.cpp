// What the real binary lets be heard, captured by SDL's disk audio driver (the mix as raw
// 44.1 kHz 16-bit stereo, written as it is mixed) while the title plays and then while wave 1 is
// played with fire held: a busy field must never reach full scale, and stay about as loud as
// the music on the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/EndToEnd.h"
#include "support/RawAudio.h"
#include "support/ScratchFolder.h"

namespace {


/// RMS in dB of full scale of samples [from, to).
double Rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
  return 10 * std::log10(sum / double(to - from) / (32768.0 * 32768.0) + 1e-12);
}

// Waits until the mix holds `samples` samples.
bool MixReaches(const std::string& capture, std::size_t samples) {
  return WaitFor(MIX_LIMIT_MS, [&] { return SamplesSoFar(capture) >= samples; });
}

// The first sample of the music, which begins the sound; samples.size() when it has not begun.
std::size_t Onset(const std::vector<std::int16_t>& samples) {
  std::size_t onset = 0;
  while (onset < samples.size() && std::abs(samples[onset]) < 30) ++onset;
  return onset < samples.size() ? onset - onset % 2 : samples.size();
}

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
  // Until the mix holds three seconds of the title's music.
  ASSERT_TRUE(WaitFor(MIX_LIMIT_MS, [&] {
    const std::vector<std::int16_t> sound = ReadRawAudio(capture);
    return Onset(sound) + 3 * SECOND <= sound.size();
  })) << "no music on the title";
  // A game started from the title, its intro skipped: wave 1 is on once its HUD shows.
  ASSERT_NO_FATAL_FAILURE(StartWave(game, dir));
  const std::size_t firing = SamplesSoFar(capture);
  // Sweeping the field with fire held, for seven seconds of the mix: shots, hits, splinters.
  ASSERT_TRUE(game.keyDown("space"));
  for (int turn = 0; turn < 7; ++turn) {
    const std::size_t from = firing + turn * SECOND;
    ASSERT_TRUE(game.keyDown("Left"));
    ASSERT_TRUE(MixReaches(capture, from + SECOND * 3 / 10)) << "the mix stopped";
    ASSERT_TRUE(game.keyUp("Left"));
    ASSERT_TRUE(MixReaches(capture, from + SECOND)) << "the mix stopped";
  }
  const std::size_t ceased = SamplesSoFar(capture);
  ASSERT_TRUE(game.keyUp("space"));
  ASSERT_TRUE(game.requestClose());
  ASSERT_EQ(game.waitExit(15000), 0);

  const std::vector<std::int16_t> samples = ReadRawAudio(capture);
  // The capture holds all that was mixed while the keys were held.
  ASSERT_GE(samples.size(), ceased);
  const auto clipped = std::count_if(samples.begin(), samples.end(), [](std::int16_t s) {
    return s == INT16_MAX || s == INT16_MIN;
  });
  EXPECT_EQ(clipped, 0) << "samples at full scale";

  const std::size_t onset = Onset(samples);
  ASSERT_LE(onset + 3 * SECOND, firing) << "the wave began in the title's music";
  const double title = Rms(samples, onset, onset + 3 * SECOND);
  EXPECT_GT(title, -19.0);
  EXPECT_LT(title, -14.0);

  // Every whole second of the field while fire was held, after the first hits.
  std::vector<double> busy;
  for (std::size_t from = firing + SECOND; from + SECOND <= ceased; from += SECOND) {
    busy.push_back(Rms(samples, from, from + SECOND));
  }
  ASSERT_GE(busy.size(), 6u);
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

// Sound off, as remembered from the last run: not a sample of the title's music gets out, from
// the first frame on, and F9 brings it back.
TEST(MixEndToEnd, SoundOffIsSilentFromTheFirstFrameAndF9BringsItBack) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  std::filesystem::create_directories(dir.file("config/starwrack"));
  WriteWholeFile(dir.file("config/starwrack/settings"), "mute = yes\n");
  const std::string capture = dir.file("mix.raw");
  GameProcess game(x.display(), dir.path(),
                   {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture});
  ASSERT_TRUE(game.waitForWindow(15000));
  ASSERT_TRUE(WaitForScreen(game, dir.file("title.png"), ShowsTitle, TITLE_COMES_BACK_MS))
      << "the title never showed";
  // Two seconds of the mix from the title on.
  const std::size_t titleShown = SamplesSoFar(capture);
  ASSERT_TRUE(MixReaches(capture, titleShown + 2 * SECOND)) << "the mix stopped";
  const std::size_t silentUntil = SamplesSoFar(capture);
  ASSERT_TRUE(game.key("F9"));
  ASSERT_TRUE(MixReaches(capture, silentUntil + 2 * SECOND)) << "the mix stopped";
  ASSERT_TRUE(game.requestClose());
  ASSERT_EQ(game.waitExit(15000), 0);

  const std::vector<std::int16_t> samples = ReadRawAudio(capture);
  ASSERT_GE(samples.size(), silentUntil + 2 * SECOND);
  const auto loud = [](std::int16_t s) { return s != 0; };
  EXPECT_EQ(std::count_if(samples.begin(), samples.begin() + static_cast<long>(silentUntil), loud),
            0)
      << "sound before F9";
  EXPECT_GT(Rms(samples, silentUntil, samples.size()), -30.0) << "no music after F9";
}

}  // namespace
