/*
 * Keeps SDL_mixer's channels and music stream in step with state held on the main thread. Open
 * brings up SDL audio, the MP3 decoder and the mixer. playEffect and playMusic hand out a
 * MixerVoice of channel and generation, and every later call checks that voice through current or
 * currentMusic. The mixer's thread only sets the channelEnded flags; refresh reads them and frees
 * a channel whenever it is next looked at. lose closes the mixer but keeps _audioUp, the volumes
 * and the music's place for openAgain and resumeMusic, while close also ends SDL's audio.
 */
#include "platform/sound/MixerDevice.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

// Set by the mixer's thread when a channel's sound has ended (or was halted). Plain flags in
// static storage: the mixer may call in while the device is being closed.
std::array<std::atomic<bool>, MixerDevice::MAX_CHANNELS> channelEnded;

// Runs on the mixer's thread; the bounds check keeps a channel number outside the table from
// indexing past the flags.
void SDLCALL ChannelEnded(int channel) {
  if (channel >= 0 && channel < MixerDevice::MAX_CHANNELS) channelEnded[channel].store(true);
}

// length is in bytes and one 16-bit stereo frame is 4 bytes, so a 4096-byte buffer reaches the
// limiter as 1024 frames.
void SDLCALL Limit(void* limiter, Uint8* stream, int length) {
  constexpr int FRAME = 2 * static_cast<int>(sizeof(std::int16_t));
  static_cast<MixerLimiter*>(limiter)->process(reinterpret_cast<std::int16_t*>(stream),
                                               length / FRAME, 2);
}

// Clamps to 0..1 and rounds onto the mixer's scale, so 1.5 gives full volume and -0.2 gives 0.
int MixVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Full music volume lands at MUSIC_LEVEL of the mixer's scale: 0.45 × 128 rounds to 58.
int MusicVolume(float volume) {
  return MixVolume(std::clamp(volume, 0.0f, 1.0f) * MixerDevice::MUSIC_LEVEL);
}

}  // namespace

// If the audio subsystem fails, the call returns null before any device exists; a missing MP3
// decoder only warns, and the device still opens.
std::shared_ptr<MixerDevice> MixerDevice::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "No audio (%s): the game plays without sound.\n", SDL_GetError());
    return nullptr;
  }
  if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
    std::fprintf(stderr, "MP3 decoding is not available: %s\n", Mix_GetError());
  }
  // _audioUp is set before openMixer so that close, on failure, also undoes Mix_Init and SDL's
  // audio.
  std::shared_ptr<MixerDevice> device(new MixerDevice());
  device->_audioUp = true;
  if (!device->openMixer()) {
    std::fprintf(stderr, "No audio device (%s): the game plays without sound.\n",
                 Mix_GetError());
    device->close();
    return nullptr;
  }
  return device;
}

bool MixerDevice::openMixer() {
  // Asks for 44.1 kHz, the default format, stereo and 1024-frame buffers; _open is set as soon as
  // the mixer opens, so closeMixer runs even when no limiter was installed.
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return false;
  _open = true;
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  // The limiter reads the 16-bit stereo frames asked for above; the mixer may only have
  // changed the rate.
  if (Mix_QuerySpec(&frequency, &format, &channels) != 0 && format == AUDIO_S16SYS &&
      channels == 2) {
    // Without 16-bit stereo no limiter is hooked in, and the mix passes unraised.
    _limiter = std::make_unique<MixerLimiter>(frequency);
    Mix_SetPostMix(&Limit, _limiter.get());
  }
  // Flags left from an earlier device are cleared before the finish callback is set, so no channel
  // of the new device starts out looking ended.
  for (auto& ended : channelEnded) ended.store(false);
  Mix_ChannelFinished(&ChannelEnded);
  // The channels keep their generations from device to device: a handle of a sound that played
  // on a lost device never steers one begun on the next.
  _channels.resize(static_cast<std::size_t>(Mix_AllocateChannels(MAX_CHANNELS)));
  return true;
}

// The hooks come off before the mixer closes, and the limiter is freed only afterwards, since the
// post-mix hook holds a pointer to it.
void MixerDevice::closeMixer() {
  Mix_ChannelFinished(nullptr);
  Mix_SetPostMix(nullptr, nullptr);
  Mix_CloseAudio();
  _limiter.reset();
  _open = false;
}

MixerDevice::~MixerDevice() { close(); }

// Returns at once once audio is down, so the destructor after an explicit close, or after a failed
// Open, does nothing.
void MixerDevice::close() {
  if (!_audioUp) return;
  if (_open) {
    stopAll();
    closeMixer();
  }
  // Marked free even when the mixer was already lost, so musicStream reports none after close.
  _music.state = State::Free;
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  _audioUp = false;
}

void MixerDevice::lose(const std::function<void()>& freeDecoded) {
  if (!_open) return;
  if (_music.state == State::Playing || _music.state == State::Paused) {
    // Where the music had come to (negative when the decoder cannot tell: from its start).
    _music.resumeAt = std::max(Mix_GetMusicPosition(_music.music), 0.0);
    Mix_HaltMusic();
  }
  // The music keeps its state, to go on with on the next device; the stream was made for this one.
  _music.music = nullptr;
  // Effects are not carried over: every channel is halted and freed, so their handles report
  // finished.
  for (int i = 0; i < channelCount(); ++i) halt(i);
  // Runs after every channel and the music have been halted, so nothing still plays from what it
  // frees, and before the mixer closes.
  if (freeDecoded) freeDecoded();
  closeMixer();
}

// Already open gives true at once; after close _audioUp is false and this gives false, so only a
// lost device is reopened.
bool MixerDevice::openAgain() {
  if (!_audioUp || _open) return _open;
  return openMixer();
}

// Music that was free at the loss stays free, and waiting music only takes the new stream. Playing
// or paused music restarts at resumeAt with no fade, then is paused again if it had been.
void MixerDevice::resumeMusic(Mix_Music* music) {
  if (!_open || !music) return;
  const State was = _music.state;
  if (was == State::Free) return;
  _music.music = music;
  if (was == State::Waiting) return;
  Mix_VolumeMusic(MusicVolume(_music.volume * _musicVolume));
  if (Mix_FadeInMusicPos(music, _music.loops, 0, _music.resumeAt) < 0) {
    std::fprintf(stderr, "The music cannot be played: %s\n", Mix_GetError());
    _music.state = State::Free;
    return;
  }
  _music.state = State::Playing;
  if (was == State::Paused) {
    Mix_PauseMusic();
    _music.state = State::Paused;
  }
}

// A voice is current only while its channel is in range, its generation matches and the channel is
// not free; refresh first frees an ended play. Example: voice {3, 7} gets null once channel 3 has
// been taken again for generation 8.
MixerDevice::Channel* MixerDevice::current(MixerVoice voice) {
  if (!_open || voice.channel < 0 || voice.channel >= channelCount()) return nullptr;
  refresh(voice.channel);
  Channel& channel = _channels[static_cast<std::size_t>(voice.channel)];
  if (channel.generation != voice.generation || channel.state == State::Free) return nullptr;
  return &channel;
}

// The music's end raises no flag here, so music marked playing that the mixer no longer plays is
// freed on this check.
MixerDevice::Music* MixerDevice::currentMusic(MixerVoice voice) {
  if (!_open || voice.channel != MixerVoice::MUSIC || _music.generation != voice.generation) {
    return nullptr;
  }
  if (_music.state == State::Playing && !Mix_PlayingMusic()) _music.state = State::Free;
  return _music.state == State::Free ? nullptr : &_music;
}

// Only playing or paused channels read the flag; begin clears it before each start, so a waiting
// channel never inherits one.
void MixerDevice::refresh(int index) {
  Channel& channel = _channels[static_cast<std::size_t>(index)];
  if ((channel.state == State::Playing || channel.state == State::Paused) &&
      channelEnded[static_cast<std::size_t>(index)].load()) {
    channel.state = State::Free;
    channel.chunk = nullptr;
    channel.held = false;
  }
}

// Looks for a free channel first, refreshing on the way so that ended sounds count as free. Gives
// -1 only when every channel is waiting to start.
int MixerDevice::takeChannel() {
  for (int i = 0; i < channelCount(); ++i) {
    refresh(i);
    if (_channels[static_cast<std::size_t>(i)].state == State::Free) return i;
  }
  // Every channel is taken: the sound that began longest ago gives way. One still waiting to
  // start has not been heard yet and is kept.
  int oldest = -1;
  for (int i = 0; i < channelCount(); ++i) {
    const Channel& channel = _channels[static_cast<std::size_t>(i)];
    if (channel.state == State::Waiting) continue;
    // Among playing and paused channels, the lowest startOrder wins; begin renews it, so the sound
    // begun first gives way.
    if (oldest < 0 || channel.startOrder < _channels[static_cast<std::size_t>(oldest)].startOrder) {
      oldest = i;
    }
  }
  if (oldest >= 0) halt(oldest);
  return oldest;
}

void MixerDevice::halt(int index) {
  Channel& channel = _channels[static_cast<std::size_t>(index)];
  // Only a sound the mixer holds is halted; any end report that raises finds the channel already
  // free.
  if (channel.state == State::Playing || channel.state == State::Paused) Mix_HaltChannel(index);
  channel.state = State::Free;
  channel.chunk = nullptr;
  channel.held = false;
}

// Pan -1..1 becomes gains of 0..255: the side panned towards keeps 255 and the other falls off
// linearly. Example: pan 0.5 gives left 128 (127.5 rounded) and right 255.
void MixerDevice::applyPan(int index) {
  const float pan = std::clamp(_channels[static_cast<std::size_t>(index)].pan, -1.0f, 1.0f);
  const auto left = static_cast<Uint8>(std::lround(255 * (pan <= 0 ? 1.0f : 1.0f - pan)));
  const auto right = static_cast<Uint8>(std::lround(255 * (pan >= 0 ? 1.0f : 1.0f + pan)));
  Mix_SetPanning(index, left, right);
}

// The sound's volume, its crowd share, EFFECTS_LEVEL and the effects volume multiply together: 1 ×
// 1 × 0.35 × 1 × 128 rounds to 45.
void MixerDevice::applyVolume(int index) {
  const Channel& channel = _channels[static_cast<std::size_t>(index)];
  Mix_Volume(index,
             MixVolume(std::clamp(channel.volume, 0.0f, 1.0f) * channel.share * EFFECTS_LEVEL *
                       _effectsVolume));
}

// Sums exp(-age / CROWD_MEMORY) over the heard plays of the same chunk. One play begun 250 ms
// earlier adds about 0.37, so the new play keeps 1 / (1 + 2 × 0.37) ≈ 0.58. The channel being
// begun is still waiting, so it never counts itself.
float MixerDevice::crowdShare(const Mix_Chunk* chunk, std::chrono::steady_clock::time_point now) {
  float fresh = 0;
  for (int i = 0; i < channelCount(); ++i) {
    refresh(i);
    const Channel& other = _channels[static_cast<std::size_t>(i)];
    if (other.chunk != chunk || other.state == State::Free || other.state == State::Waiting) {
      continue;
    }
    const std::chrono::duration<float> age = now - other.begun;
    fresh += std::exp(-age / CROWD_MEMORY);
  }
  return 1 / (1 + CROWDING * fresh);
}

bool MixerDevice::begin(int index) {
  Channel& channel = _channels[static_cast<std::size_t>(index)];
  // A sound the mixer still holds here would report its end as the new one's.
  if (Mix_Playing(index)) Mix_HaltChannel(index);
  // Cleared after the halt above, so the end report that halt raises is wiped as well.
  channelEnded[static_cast<std::size_t>(index)].store(false);
  channel.begun = std::chrono::steady_clock::now();
  channel.share = crowdShare(channel.chunk, channel.begun);
  applyVolume(index);
  // Pan is set on the idle channel, so the first samples are already panned, and once more
  // after the start, since the mixer drops a channel's panning whenever a sound ends there.
  applyPan(index);
  // On failure the channel frees but keeps its generation, so any voice already handed out for it
  // reports finished.
  if (Mix_PlayChannel(index, channel.chunk, channel.loops) < 0) {
    std::fprintf(stderr, "A sound cannot be played: %s\n", Mix_GetError());
    channel.state = State::Free;
    channel.chunk = nullptr;
    return false;
  }
  applyPan(index);
  channel.state = State::Playing;
  // Renewed on the real start, so a sound reserved long ago but begun only now counts as young for
  // takeChannel.
  channel.startOrder = ++_playCount;
  // A sound begun while pauseEffects holds everything is paused at once and marked held, so it
  // goes on when the hold lifts.
  channel.held = _effectsHeld;
  if (channel.held) Mix_Pause(index);
  return true;
}

MixerVoice MixerDevice::playEffect(Mix_Chunk* chunk, bool looped, bool paused) {
  if (!_open || !chunk) return {};
  const int index = takeChannel();
  if (index < 0) return {};
  Channel& channel = _channels[static_cast<std::size_t>(index)];
  // The generation rises on every reservation, before begin, so the earlier play's handles stop
  // matching even if this start fails.
  ++channel.generation;
  channel.chunk = chunk;
  // For Mix_PlayChannel the count is extra repeats: 0 plays once, -1 repeats without end.
  channel.loops = looped ? -1 : 0;
  channel.pan = 0;
  channel.volume = 1;
  channel.state = State::Waiting;
  channel.startOrder = ++_playCount;
  // A paused start returns the voice with the channel waiting; the mixer gets nothing until
  // setPaused resumes it.
  if (!paused && !begin(index)) return {};
  return MixerVoice{index, channel.generation};
}

void MixerDevice::beginMusic() {
  Mix_VolumeMusic(MusicVolume(_music.volume * _musicVolume));
  if (Mix_PlayMusic(_music.music, _music.loops) < 0) {
    std::fprintf(stderr, "The music cannot be played: %s\n", Mix_GetError());
    _music.state = State::Free;
    return;
  }
  _music.state = State::Playing;
}

MixerVoice MixerDevice::playMusic(Mix_Music* music, bool looped, bool paused) {
  if (!_open || !music) return {};
  // Any current music is halted, and the generation bump below leaves its handles unmatched.
  if (_music.state != State::Free) Mix_HaltMusic();
  ++_music.generation;
  _music.music = music;
  // Mix_PlayMusic counts plays rather than repeats: 1 plays once, -1 plays without end.
  _music.loops = looped ? -1 : 1;
  _music.volume = 1;
  _music.state = State::Waiting;
  if (!paused) {
    beginMusic();
    if (_music.state == State::Free) return {};
  }
  return MixerVoice{MixerVoice::MUSIC, _music.generation};
}

void MixerDevice::setPan(MixerVoice voice, float pan) {
  // A music voice fails current's range check, so its pan is dropped; a waiting channel keeps the
  // pan for begin to apply.
  Channel* channel = current(voice);
  if (!channel) return;
  channel->pan = pan;
  if (channel->state != State::Waiting) applyPan(voice.channel);
}

void MixerDevice::setVolume(MixerVoice voice, float volume) {
  // Music is tried first; the two never both match, because a music voice carries MUSIC as its
  // channel.
  if (Music* music = currentMusic(voice)) {
    music->volume = volume;
    if (music->state != State::Waiting) Mix_VolumeMusic(MusicVolume(volume * _musicVolume));
  } else if (Channel* channel = current(voice)) {
    channel->volume = volume;
    if (channel->state != State::Waiting) applyVolume(voice.channel);
  }
}

void MixerDevice::setPaused(MixerVoice voice, bool paused) {
  if (Music* music = currentMusic(voice)) {
    if (paused && music->state == State::Playing) {
      Mix_PauseMusic();
      music->state = State::Paused;
    } else if (!paused && music->state == State::Paused) {
      Mix_ResumeMusic();
      music->state = State::Playing;
    } else if (!paused && music->state == State::Waiting) {
      beginMusic();
    }
  } else if (Channel* channel = current(voice)) {
    if (paused && channel->state == State::Playing) {
      Mix_Pause(voice.channel);
      channel->state = State::Paused;
      // A pause through the handle clears held, so lifting pauseEffects does not resume this
      // sound.
      channel->held = false;
    } else if (!paused && channel->state == State::Paused) {
      // While every effect is held, a resumed one waits with them.
      if (_effectsHeld) {
        channel->held = true;
      } else {
        Mix_Resume(voice.channel);
      }
      // Marked playing even while held, because pauseEffects resumes only playing channels that
      // are held.
      channel->state = State::Playing;
    } else if (!paused && channel->state == State::Waiting) {
      begin(voice.channel);
    }
  }
}

bool MixerDevice::isFinished(MixerVoice voice) {
  // A NONE voice matches neither, so it always reports finished.
  return voice.channel == MixerVoice::MUSIC ? currentMusic(voice) == nullptr
                                            : current(voice) == nullptr;
}

void MixerDevice::stop(MixerVoice voice) {
  if (Music* music = currentMusic(voice)) {
    if (music->state != State::Waiting) Mix_HaltMusic();
    music->state = State::Free;
  } else if (current(voice)) {
    halt(voice.channel);
  }
}

void MixerDevice::release(MixerVoice voice) {
  if (Music* music = currentMusic(voice)) {
    // Paused or waiting music is stopped; playing music goes on until stopAll or another playMusic
    // halts it.
    if (music->state != State::Playing) stop(voice);
  } else if (Channel* channel = current(voice)) {
    if (channel->state != State::Playing) halt(voice.channel);
  }
}

void MixerDevice::stopAll() {
  if (!_open) return;
  // Waiting channels are freed too; halt skips the mixer for them, since it holds nothing there.
  for (int i = 0; i < channelCount(); ++i) halt(i);
  if (_music.state != State::Free) Mix_HaltMusic();
  _music.state = State::Free;
}

void MixerDevice::setMusicVolume(float volume) {
  // Kept even while closed or lost, so beginMusic and resumeMusic apply it later.
  _musicVolume = std::clamp(volume, 0.0f, 1.0f);
  if (_open && _music.state != State::Free) {
    Mix_VolumeMusic(MusicVolume(_music.volume * _musicVolume));
  }
}

void MixerDevice::setEffectsVolume(float volume) {
  _effectsVolume = std::clamp(volume, 0.0f, 1.0f);
  if (!_open) return;
  for (int i = 0; i < channelCount(); ++i) {
    refresh(i);
    const State state = _channels[static_cast<std::size_t>(i)].state;
    // Waiting channels pick up the new level when begin applies it.
    if (state == State::Playing || state == State::Paused) applyVolume(i);
  }
}

// The hold is recorded even while closed, so sounds begun after openAgain start held. Only playing
// channels change; a sound paused through its handle stays paused.
void MixerDevice::pauseEffects(bool paused) {
  if (paused == _effectsHeld) return;
  _effectsHeld = paused;
  if (!_open) return;
  for (int i = 0; i < channelCount(); ++i) {
    refresh(i);
    Channel& channel = _channels[static_cast<std::size_t>(i)];
    if (channel.state != State::Playing) continue;
    if (paused && !channel.held) {
      Mix_Pause(i);
      channel.held = true;
    } else if (!paused && channel.held) {
      Mix_Resume(i);
      channel.held = false;
    }
  }
}

int MixerDevice::channelsInUse() {
  int used = 0;
  for (int i = 0; i < channelCount(); ++i) {
    refresh(i);
    if (_channels[static_cast<std::size_t>(i)].state != State::Free) ++used;
  }
  return used;
}
