// The last stage of the mix on synthetic frames: quiet sound is only raised, loud sound never
// reaches full scale, and the limiter lets go again once the loud part is over.
#include "platform/sound/MixerLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int RATE = 44100;

/// Interleaved stereo frames of a sine at amplitude (parts of full scale) on the left and
/// amplitude * rightShare on the right.
std::vector<std::int16_t> Sine(double amplitude, double seconds, double rightShare = 1) {
  const int frames = static_cast<int>(seconds * RATE);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const double v = std::clamp(amplitude * std::sin(2 * M_PI * 440 * i / RATE), -1.0, 1.0);
    samples[2 * i] = static_cast<std::int16_t>(std::lround(v * 32767));
    samples[2 * i + 1] = static_cast<std::int16_t>(std::lround(v * rightShare * 32767));
  }
  return samples;
}

int Peak(const std::vector<std::int16_t>& samples, std::size_t from = 0, int step = 1) {
  int peak = 0;
  for (std::size_t i = from; i < samples.size(); i += step) {
    peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  }
  return peak;
}

TEST(MixerLimiter, SoundBelowTheKneeIsOnlyRaised) {
  MixerLimiter limiter(RATE);
  const double below = MixerLimiter::KNEE / MixerLimiter::GAIN * 0.95;
  const std::vector<std::int16_t> in = Sine(below, 0.2, 0.5);
  std::vector<std::int16_t> out = in;
  limiter.process(out.data(), static_cast<int>(out.size() / 2), 2);
  for (std::size_t i = 0; i < in.size(); ++i) {
    ASSERT_NEAR(out[i], in[i] * MixerLimiter::GAIN, 1) << "sample " << i;
  }
}

TEST(MixerLimiter, LoudSoundStaysUnderFullScaleKeepsItsBalanceAndIsStillLoud) {
  // From just over the knee to a sum the mixer had already clamped at full scale.
  for (double amplitude : {MixerLimiter::KNEE / MixerLimiter::GAIN * 1.2, 0.8, 1.0, 4.0}) {
    MixerLimiter limiter(RATE);
    std::vector<std::int16_t> out = Sine(amplitude, 0.5, 0.5);
    limiter.process(out.data(), static_cast<int>(out.size() / 2), 2);
    const int left = Peak(out, 0, 2);
    const int right = Peak(out, 1, 2);
    EXPECT_LT(left, MixerLimiter::CEILING * 32768) << amplitude;
    EXPECT_GT(left, MixerLimiter::KNEE * 32768 * 0.9) << amplitude;
    // One gain for both sides: the right one stays at half the left one.
    EXPECT_NEAR(right, left * 0.5, left * 0.02 + 2) << amplitude;
  }
}

TEST(MixerLimiter, AfterALoudBurstTheGainComesBackWithinItsReleaseTime) {
  MixerLimiter limiter(RATE);
  std::vector<std::int16_t> loud = Sine(1.0, 0.3);
  limiter.process(loud.data(), static_cast<int>(loud.size() / 2), 2);
  const double quiet = MixerLimiter::KNEE / MixerLimiter::GAIN * 0.5;
  const std::vector<std::int16_t> in = Sine(quiet, 1.0);
  std::vector<std::int16_t> out = in;
  limiter.process(out.data(), static_cast<int>(out.size() / 2), 2);
  // Right after the burst the quiet sound is still held down; a few release times later it
  // passes raised by the full gain again.
  const std::size_t releaseFrames = static_cast<std::size_t>(MixerLimiter::RELEASE_SECONDS * RATE);
  EXPECT_LT(Peak({out.begin(), out.begin() + 2 * 200}), Peak(in) * MixerLimiter::GAIN * 0.9);
  const std::size_t later = 2 * 5 * releaseFrames;
  EXPECT_NEAR(Peak({out.begin() + later, out.end()}), Peak(in) * MixerLimiter::GAIN,
              Peak(in) * MixerLimiter::GAIN * 0.01 + 2);
}

TEST(MixerLimiter, TheCurveBendsAboveTheKneeTowardsTheCeilingAndNeverPastIt) {
  EXPECT_FLOAT_EQ(MixerLimiter::Curve(0.3f), 0.3f);
  EXPECT_FLOAT_EQ(MixerLimiter::Curve(MixerLimiter::KNEE), MixerLimiter::KNEE);
  float last = MixerLimiter::KNEE;
  for (float level = MixerLimiter::KNEE + 0.05f; level < 20; level *= 1.3f) {
    const float out = MixerLimiter::Curve(level);
    EXPECT_LT(out, level) << level;
    EXPECT_GE(out, last) << level;  // louder in is never quieter out
    EXPECT_LE(out, MixerLimiter::CEILING) << level;
    last = out;
  }
  EXPECT_GT(last, MixerLimiter::CEILING * 0.99f);
}

}  // namespace
