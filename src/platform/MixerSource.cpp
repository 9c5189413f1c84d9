/*
 * Holds one sound's encoded bytes and decodes them only when first asked. A sound above
 * PRELOAD_LIMIT is opened as streamed music, and a smaller one is decoded whole as an effect. A
 * decode failure marks the source broken, and later calls return null without trying again. unload
 * frees whatever was decoded, and the next call decodes it anew.
 */
#include "platform/MixerSource.h"

#include <climits>
#include <cstdio>
#include <utility>

MixerSource::MixerSource(const void* data, std::size_t length, std::string name, bool copy)
    : _name(std::move(name)), _data(static_cast<const unsigned char*>(data)), _size(length) {
  // With a copy the source owns its bytes; without one, the caller's buffer must outlive this
  // source.
  if (copy) {
    _copy.assign(_data, _data + length);
    _data = _copy.data();
  }
  // SDL_RWFromConstMem takes an int size, so longer data cannot be handed to it.
  _broken = length == 0 || length > static_cast<std::size_t>(INT_MAX);
  if (_broken) std::fprintf(stderr, "Sound \"%s\" has no usable data.\n", _name.c_str());
}

MixerSource::~MixerSource() { unload(); }

bool MixerSource::load() {
  return _size > PRELOAD_LIMIT ? stream() != nullptr : effect() != nullptr;
}

Mix_Chunk* MixerSource::effect() {
  if (_chunk || _broken) return _chunk;
  SDL_RWops* bytes = SDL_RWFromConstMem(_data, static_cast<int>(_size));
  // The 1 lets the mixer free the RWops once it is done with it.
  _chunk = bytes ? Mix_LoadWAV_RW(bytes, 1) : nullptr;
  if (!_chunk) {
    std::fprintf(stderr, "Sound \"%s\" does not decode: %s\n", _name.c_str(), Mix_GetError());
    _broken = true;
  }
  return _chunk;
}

Mix_Music* MixerSource::stream() {
  if (_music || _broken) return _music;
  // The stream reads the bytes while it plays: they live as long as this source.
  SDL_RWops* bytes = SDL_RWFromConstMem(_data, static_cast<int>(_size));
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
  _chunk = nullptr;
  _music = nullptr;
}
