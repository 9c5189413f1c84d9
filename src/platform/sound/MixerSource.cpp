/*
 * Holds encoded bytes, borrowed or copied, and turns them on demand into a decoded Mix_Chunk or a
 * Mix_Music stream, caching each until unload. load chooses between the two by size. An unusable
 * length or a failed decode sets _broken, after which effect and stream return what they hold
 * without trying again. Effects measured louder than LOUDEST_EFFECT have their chunk volume
 * lowered as they are decoded.
 */
#include "platform/sound/MixerSource.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

MixerSource::MixerSource(const void* data, std::size_t length, std::string name, bool copy)
    : _name(std::move(name)), _data(static_cast<const unsigned char*>(data)), _size(length) {
  if (copy) {
    _copy.assign(_data, _data + length);
    // _data now points into the vector, so the caller's bytes may go away.
    _data = _copy.data();
  }
  // The upper bound exists because SDL_RWFromConstMem takes an int size; the casts below rely on
  // it.
  _broken = length == 0 || length > static_cast<std::size_t>(INT_MAX);
  if (_broken) std::fprintf(stderr, "Sound \"%s\" has no usable data.\n", _name.c_str());
}

MixerSource::~MixerSource() { unload(); }

bool MixerSource::load() {
  // Example: a 2 MiB source is above 1 MiB and is opened as a stream, while a 500 KB source is
  // decoded.
  return _size > PRELOAD_LIMIT ? stream() != nullptr : effect() != nullptr;
}

Mix_Chunk* MixerSource::effect() {
  if (_chunk || _broken) return _chunk;
  SDL_RWops* bytes = SDL_RWFromConstMem(_data, static_cast<int>(_size));
  // Passing 1 lets the loader close the RWops itself.
  _chunk = bytes ? Mix_LoadWAV_RW(bytes, 1) : nullptr;
  if (!_chunk) {
    std::fprintf(stderr, "Sound \"%s\" does not decode: %s\n", _name.c_str(), Mix_GetError());
    _broken = true;
    return nullptr;
  }
  const float loudness = Loudness(_chunk);
  if (loudness > LOUDEST_EFFECT) {
    // Example: loudness 0.8 gives 128 × 0.4 / 0.8 = 64, half the full chunk volume.
    Mix_VolumeChunk(_chunk, static_cast<int>(std::lround(MIX_MAX_VOLUME * LOUDEST_EFFECT / loudness)));
  }
  return _chunk;
}

float MixerSource::Loudness(const Mix_Chunk* chunk) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  // Decoded sounds come in the device's format, which was opened as 16-bit samples.
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || format != AUDIO_S16SYS) return 0;
  const auto* samples = reinterpret_cast<const std::int16_t*>(chunk->abuf);
  const std::size_t count = chunk->alen / sizeof(std::int16_t);
  if (count == 0) return 0;
  // Counted in interleaved samples. Example: 44100 Hz × 0.05 s = 2205 frames, times 2 channels
  // gives 4410.
  const std::size_t window = std::max<std::size_t>(
      1, static_cast<std::size_t>(frequency * LOUDNESS_WINDOW_SECONDS) * channels);
  double sum = 0, loudest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    sum += static_cast<double>(samples[i]) * samples[i];
    // Keeps a running sum of squares over the last window samples by dropping the one that slides
    // out.
    if (i >= window) sum -= static_cast<double>(samples[i - window]) * samples[i - window];
    loudest = std::max(loudest, sum);
  }
  // Dividing by the smaller of window and count averages a sound shorter than the window over its
  // own length. 32768 is 16-bit full scale.
  return static_cast<float>(std::sqrt(loudest / static_cast<double>(std::min(window, count))) / 32768.0);
}

Mix_Music* MixerSource::stream() {
  if (_music || _broken) return _music;
  // The stream reads the bytes while it plays: they live as long as this source.
  SDL_RWops* bytes = SDL_RWFromConstMem(_data, static_cast<int>(_size));
  // The music takes over the RWops and reads the bytes while it plays.
  _music = bytes ? Mix_LoadMUS_RW(bytes, 1) : nullptr;
  if (!_music) {
    std::fprintf(stderr, "Sound \"%s\" does not decode: %s\n", _name.c_str(), Mix_GetError());
    _broken = true;
  }
  return _music;
}

void MixerSource::unload() {
  if (_chunk) Mix_FreeChunk(_chunk);
  if (_music) Mix_FreeMusic(_music);
  // The pointers are cleared so that a later effect() or stream() decodes again, unless the source
  // is _broken.
  _chunk = nullptr;
  _music = nullptr;
}
