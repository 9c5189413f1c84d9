/*
 * Raises the mixer's 16-bit sum by GAIN and, frame by frame, bends whatever would pass KNEE
 * towards CEILING, with one gain shared by each frame's channels.
 */
#include "platform/sound/MixerLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// At 44100 Hz the factor is exp(-1/4410), about 0.99977 a frame, so a gain reduction shrinks to
// 37% in 0.1 s; a rate of 0 or less counts as 1.
MixerLimiter::MixerLimiter(int frequency)
    : _release(std::exp(-1.0f / (RELEASE_SECONDS * static_cast<float>(std::max(frequency, 1))))) {}

float MixerLimiter::Curve(float level) {
  if (level <= KNEE) return level;
  const float room = CEILING - KNEE;
  return KNEE + room * std::tanh((level - KNEE) / room);
}

void MixerLimiter::process(std::int16_t* samples, int frames, int channels) {
  constexpr float FULL_SCALE = 32768.0f;
  for (int frame = 0; frame < frames; ++frame) {
    std::int16_t* at = samples + static_cast<std::ptrdiff_t>(frame) * channels;
    int peak = 0;
    for (int c = 0; c < channels; ++c) peak = std::max(peak, std::abs(static_cast<int>(at[c])));
    const float level = GAIN * static_cast<float>(peak) / FULL_SCALE;
    const float wanted = level > KNEE ? Curve(level) / level : 1.0f;
    // Takes the lower of this frame's need and the recovering gain, so reductions act at once but
    // ease back only at the _release rate.
    _gain = std::min(wanted, 1 - (1 - _gain) * _release);
    const float scale = GAIN * _gain;
    // Far over the knee the curve's float result rounds up to the ceiling itself; stop short.
    const float limit = CEILING * FULL_SCALE - 1;
    for (int c = 0; c < channels; ++c) {
      const float value = std::clamp(static_cast<float>(at[c]) * scale, -limit, limit);
      at[c] = static_cast<std::int16_t>(std::lround(value));
    }
  }
}
