// The open audio device and its mixing channels, behind the sound engine and its handles.
#pragma once

#include <SDL_mixer.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/sound/MixerLimiter.h"

/// One play on the device: a mixing channel (or the music stream) and the generation of the
/// play there. Every play on a channel gets a new generation, so that the handle of an earlier
/// play never steers the sound that took its channel over.
struct MixerVoice {
  static constexpr int NONE = -2;   ///< nothing plays: every call is ignored, it reports finished
  static constexpr int MUSIC = -1;  ///< the music stream
  int channel = NONE;
  std::uint32_t generation = 0;
};

/// Opens SDL's audio and the mixer, and keeps the state of every channel on the main thread.
/// The mixer reports finished channels on its own thread; that report only sets a flag, read
/// here when a channel is next looked at.
class MixerDevice {
 public:
  /// Every channel is made when the device opens: the mixer's channel table then never grows
  /// (and allocates) in play. An idle channel costs the mixer next to nothing.
  static constexpr int MAX_CHANNELS = 256;

  // The levels of the music and of the effects in the mixer's sum. The sounds are mastered
  // close to full scale and the mixer clamps what passes it, so both play well below it; the
  // limiter at the end of the mix raises the sum to its listening level.
  static constexpr float MUSIC_LEVEL = 0.45f;
  static constexpr float EFFECTS_LEVEL = 0.35f;
  /// A sound begun again while earlier plays of it are still fresh plays softer: the second
  /// of two plays begun at once at 1 / (1 + CROWDING), a steady run of plays the more softly
  /// the closer they follow. A lone play keeps its full volume. A play's freshness fades with
  /// CROWD_MEMORY as the time constant.
  static constexpr float CROWDING = 2.0f;
  static constexpr std::chrono::milliseconds CROWD_MEMORY{250};

  /// Opens the audio device; null, with one line on stderr, when none can be opened.
  static std::shared_ptr<MixerDevice> Open();
  ~MixerDevice();
  MixerDevice(const MixerDevice&) = delete;
  MixerDevice& operator=(const MixerDevice&) = delete;

  bool isOpen() const { return _open; }
  /// Stops every sound and closes the device. From then on nothing plays and every voice
  /// reports finished.
  void close();

  /// The device went away (a headset pulled out): every sound stops where it is, `freeDecoded`
  /// frees what was decoded for the device, and the mixer closes. Nothing plays and every voice
  /// reports finished until `openAgain`; the volumes and the music's place are kept.
  void lose(const std::function<void()>& freeDecoded);
  /// True while the device is lost and no other has been opened in its place.
  bool isLost() const { return _audioUp && !_open; }
  /// Opens the default device in place of the lost one; false (the reason in Mix_GetError)
  /// when none opens. The effects that played on the lost device have ended; the music goes
  /// on once it is decoded anew and handed to `resumeMusic`.
  bool openAgain();
  /// The music decoded for the device opened since it was lost: it goes on from where it was,
  /// playing or paused as it was (a music still waiting to start waits on).
  void resumeMusic(Mix_Music* music);
  /// The music stream that plays, is paused or waits; null for none.
  Mix_Music* musicStream() const { return _music.state == State::Free ? nullptr : _music.music; }

  /// Plays an effect on a free channel; when every channel is taken the channel count grows,
  /// and at its limit the oldest sound gives up its channel. A paused start only reserves the
  /// channel: the sound begins, with its pan and volume, when it is resumed.
  MixerVoice playEffect(Mix_Chunk* chunk, bool looped, bool paused);
  /// Plays the music stream, replacing any music that plays.
  MixerVoice playMusic(Mix_Music* music, bool looped, bool paused);

  void setPan(MixerVoice voice, float pan);        ///< -1 left .. 1 right (music: ignored)
  void setVolume(MixerVoice voice, float volume);  ///< 0..1
  void setPaused(MixerVoice voice, bool paused);
  bool isFinished(MixerVoice voice);
  void stop(MixerVoice voice);
  /// The last handle of a voice is gone. A paused sound, or one waiting to start, could never
  /// be resumed: it is stopped and its channel comes free. A playing sound plays on to its end.
  void release(MixerVoice voice);

  void stopAll();
  /// The share (0..1) of the loudest that the music, or every effect, plays at; each sound's
  /// own volume is multiplied in.
  void setMusicVolume(float volume);
  void setEffectsVolume(float volume);
  /// Holds every playing effect, and every effect begun meanwhile, or lets them go on. The
  /// channels keep their states: an effect paused through its handle stays paused.
  void pauseEffects(bool paused);
  /// Channels held by effects that play, are paused or wait to start.
  int channelsInUse();
  int channelCount() const { return static_cast<int>(_channels.size()); }

 private:
  enum class State { Free, Waiting, Playing, Paused };
  struct Channel {
    State state = State::Free;
    std::uint32_t generation = 0;
    Mix_Chunk* chunk = nullptr;
    int loops = 0;
    float pan = 0;
    float volume = 1;
    float share = 1;  ///< the part of its volume it keeps in a crowd of plays of one sound
    std::chrono::steady_clock::time_point begun;
    std::uint64_t startOrder = 0;  ///< when it began, to find the oldest sound
    bool held = false;             ///< playing, but held by pauseEffects
  };
  struct Music {
    State state = State::Free;
    std::uint32_t generation = 0;
    Mix_Music* music = nullptr;
    int loops = 1;
    float volume = 1;
    double resumeAt = 0;  ///< seconds into it, where it goes on after the device was lost
  };

  MixerDevice() = default;
  /// Opens the mixer on the default device with the game's format, its limiter and every
  /// channel; false (with SDL's reason in Mix_GetError) when no device opens.
  bool openMixer();
  void closeMixer();
  /// The channel of a play that has not ended since, or null.
  Channel* current(MixerVoice voice);
  Music* currentMusic(MixerVoice voice);
  void refresh(int channel);
  int takeChannel();
  bool begin(int channel);
  void beginMusic();
  void applyPan(int channel);
  void applyVolume(int channel);
  /// The part of its volume that a play of chunk begun now keeps beside the earlier plays.
  float crowdShare(const Mix_Chunk* chunk, std::chrono::steady_clock::time_point now);
  void halt(int channel);

  bool _audioUp = false;  ///< SDL's audio and the decoders are initialised
  bool _open = false;     ///< the mixer plays on a device
  std::unique_ptr<MixerLimiter> _limiter;
  std::vector<Channel> _channels;
  Music _music;
  std::uint64_t _playCount = 0;
  float _musicVolume = 1;
  float _effectsVolume = 1;
  bool _effectsHeld = false;
};
