// Music and sound effects. One engine plays sources loaded from memory; a tracked play gives
// a TISound handle to steer it. SDL2_mixer sits behind the engine that CreateSoundEngine makes;
// when no audio device opens, a silent engine answers every call instead.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

/// A loaded sound, found by its name.
class TISoundSource {
 public:
  virtual ~TISoundSource() = default;
  virtual const std::string& GetName() const = 0;
};

/// One playing sound. Releasing the last reference drops the handle: a playing sound plays on
/// to its end, a paused one is stopped so that its channel comes free.
class TISound {
 public:
  virtual ~TISound() = default;
  virtual void SetPan(float pan) = 0;        ///< -1 left .. 1 right
  virtual void SetVolume(float volume) = 0;  ///< 0..1
  virtual void SetPaused(bool paused) = 0;
  virtual bool IsFinished() = 0;             ///< true once played to its end (or stopped)
  virtual void Stop() = 0;
};

using TISoundPtr = std::shared_ptr<TISound>;

class TISoundEngine {
 public:
  virtual ~TISoundEngine() = default;
  /// A source from bytes in memory, named name; the engine keeps its own copy when copy is true
  /// (otherwise the bytes must outlive the engine). Null when the bytes do not decode.
  virtual TISoundSource* AddSoundSourceFromMemory(const void* data, std::size_t length,
                                                  const std::string& name, bool copy) = 0;
  virtual TISoundSource* GetSoundSource(const std::string& name) = 0;
  /// Plays the source of that name; looped music is streamed. A handle comes back when tracked.
  virtual TISoundPtr Play2D(const std::string& name, bool looped, bool startPaused, bool track,
                            bool streamed, bool effects) = 0;
  /// Plays a source as an effect. With track a handle comes back (never null when tracked); without
  /// it, null.
  virtual TISoundPtr Play2DSource(TISoundSource* source, bool looped, bool startPaused, bool track,
                                  bool effects) = 0;
  virtual void StopAllSounds() = 0;
  /// True for the engine that plays nothing.
  virtual bool IsSilent() const { return false; }
  /// Mixing channels held by effects that play, are paused or wait to start.
  virtual int ChannelsInUse() { return 0; }
  /// The music's loudness as a share (0..1) of the loudest; the music's own volume is
  /// multiplied in. Takes effect at once and holds for music played later.
  virtual void SetMusicVolume(float) {}
  /// The same for every effect, playing or played later.
  virtual void SetEffectsVolume(float) {}
  /// Holds every effect where it is (the game is paused) or lets them go on; an effect paused
  /// through its handle stays paused. The music is not held.
  virtual void PauseEffects(bool) {}
};

/// The engine over the audio device; a silent engine when none can be opened.
std::unique_ptr<TISoundEngine> CreateSoundEngine();
/// An engine that plays nothing and hands out handles that report finished.
std::unique_ptr<TISoundEngine> CreateSilentSoundEngine();
/// Stops every sound and closes the audio device, before the program ends. The engine stays
/// usable and plays nothing from then on.
void CloseSoundDevice();
/// The audio device the game plays on went away (a headset pulled out): the default device
/// opens in its place and the game plays on, the music from where it was; with none, silently.
void AudioDeviceLost();
/// An audio device was added: sound that stopped with a lost device comes back on it.
void AudioDeviceAdded();
