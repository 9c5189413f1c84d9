// The last stage of the mix: the mixer's sum is raised to its listening level here, and what
// would then pass the top of the scale is turned down smoothly instead of being clipped.
#pragma once

#include <cstdint>

/// A soft-knee peak limiter over interleaved 16-bit frames. The mixer sums its channels below
/// full scale with headroom to spare, and the player's volumes, 7 of 10 by default, take 6 dB
/// more off it so that louder settings exist; GAIN makes both up at the default volumes, the
/// loudest volumes leaning on the limiter instead of clipping. Below KNEE the sound passes
/// unchanged; above it the gain falls at once to keep each frame under CEILING and comes back
/// over RELEASE_SECONDS, so no sample ever reaches full scale.
class MixerLimiter {
 public:
  static constexpr float GAIN = 4.0f;
  static constexpr float KNEE = 0.7f;      ///< of full scale, about -3 dBFS
  static constexpr float CEILING = 0.97f;  ///< of full scale, about -0.3 dBFS
  static constexpr float RELEASE_SECONDS = 0.1f;

  explicit MixerLimiter(int frequency);

  /// Raises and limits frames of channels interleaved samples in place. The channels of one
  /// frame share one gain, so the stereo image stays where it is.
  void process(std::int16_t* samples, int frames, int channels);

  /// The level a frame of this (already raised) level leaves the limiter at, as parts of full
  /// scale: the level itself up to KNEE, then bending towards CEILING without reaching it.
  static float Curve(float level);

 private:
  float _release;   ///< what is left of the gain reduction after one frame
  float _gain = 1;  ///< the limiter's gain at the last frame, 1 when it does not act
};
