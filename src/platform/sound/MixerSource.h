// A sound source of the mixer engine: the encoded bytes, decoded once for effects and opened
// as a stream for music.
#pragma once

#include <SDL_mixer.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/sound/Sound.h"

class MixerSource : public TISoundSource {
 public:
  /// Sources larger than this are long pieces (music): they are streamed and not decoded into
  /// memory unless played as an effect.
  static constexpr std::size_t PRELOAD_LIMIT = 1 << 20;
  /// The loudest an effect may be, as the RMS of its loudest LOUDNESS_WINDOW in parts of full
  /// scale (about -8 dBFS). Every effect is mastered to peak near full scale, whatever it is:
  /// the loudest ones are turned down to this, so that they stay above the quieter ones without
  /// burying them and the music.
  static constexpr float LOUDEST_EFFECT = 0.4f;
  static constexpr double LOUDNESS_WINDOW_SECONDS = 0.05;

  /// Keeps a copy of the bytes when copy is true; otherwise they must outlive the source.
  MixerSource(const void* data, std::size_t length, std::string name, bool copy);
  ~MixerSource() override;
  MixerSource(const MixerSource&) = delete;
  MixerSource& operator=(const MixerSource&) = delete;

  const std::string& GetName() const override { return _name; }

  /// Decodes or opens the bytes, as their size asks; false (with one line on stderr) when they
  /// do not decode.
  bool load();
  /// The decoded sound for an effect, decoded now if it was not yet, at its level for the mix
  /// (no louder than LOUDEST_EFFECT); null when it cannot be.
  Mix_Chunk* effect();
  /// The stream for music, opened now if it was not yet; null when it cannot be.
  Mix_Music* stream();
  /// Frees the decoded sound and the stream (nothing may play them any more).
  void unload();
  /// True when `music` is this source's open stream.
  bool streams(const Mix_Music* music) const { return music && music == _music; }

 private:
  /// The RMS of the loudest stretch of a decoded sound, in parts of full scale.
  static float Loudness(const Mix_Chunk* chunk);

  std::string _name;
  std::vector<unsigned char> _copy;
  const unsigned char* _data;
  std::size_t _size;
  Mix_Chunk* _chunk = nullptr;
  Mix_Music* _music = nullptr;
  bool _broken = false;  ///< failed to decode once: not tried (or reported) again
};
