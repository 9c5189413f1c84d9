// The sound engine over SDL2_mixer: effects decoded once into memory, music streamed.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "platform/sound/MixerDevice.h"
#include "platform/sound/MixerSource.h"
#include "platform/sound/Sound.h"

class MixerSoundEngine : public TISoundEngine {
 public:
  /// The engine on the open device. One engine owns the device at a time.
  explicit MixerSoundEngine(std::shared_ptr<MixerDevice> device);
  ~MixerSoundEngine() override;
  MixerSoundEngine(const MixerSoundEngine&) = delete;
  MixerSoundEngine& operator=(const MixerSoundEngine&) = delete;

  /// The engine that owns the device now, or null.
  static MixerSoundEngine* Live();
  /// Stops every sound, frees the decoded sounds and closes the device; the engine then plays
  /// nothing.
  void shutdown();

  /// A device that fails again this soon after it was opened in place of a lost one is not
  /// replaced at once: the engine stays silent until a device is added, rather than opening
  /// and losing devices frame after frame.
  static constexpr std::chrono::seconds LOST_AGAIN_AT_ONCE{2};
  /// The audio device went away: the default device opens in its place, every sound decoded
  /// anew for it, and the music goes on from where it was. Without another device the engine
  /// is silent, as one made without a device is, until `deviceAdded`.
  void deviceLost();
  /// A device was added: after the device was lost with none to replace it, sound comes back.
  void deviceAdded();

  TISoundSource* AddSoundSourceFromMemory(const void* data, std::size_t length,
                                          const std::string& name, bool copy) override;
  TISoundSource* GetSoundSource(const std::string& name) override;
  TISoundPtr Play2D(const std::string& name, bool looped, bool startPaused, bool track,
                    bool streamed, bool effects) override;
  TISoundPtr Play2DSource(TISoundSource* source, bool looped, bool startPaused, bool track,
                          bool effects) override;
  void StopAllSounds() override;
  int ChannelsInUse() override;
  void SetMusicVolume(float volume) override;
  void SetEffectsVolume(float volume) override;
  void PauseEffects(bool paused) override;

 private:
  MixerSource* find(const std::string& name);
  /// This engine's source behind a pointer, or null for one it does not know.
  MixerSource* own(const TISoundSource* source);
  /// A handle of the voice when the play is tracked; null otherwise.
  TISoundPtr handle(MixerVoice voice, bool track);
  /// Opens a device in place of the lost one and puts the sources and the music back on it.
  bool replaceDevice();

  std::shared_ptr<MixerDevice> _device;
  std::map<std::string, std::unique_ptr<MixerSource>> _sources;
  /// The source of the music that played on a lost device, to go on with on the next.
  MixerSource* _lostMusic = nullptr;
  /// When a device last took a lost one's place; none yet while it is the epoch.
  std::chrono::steady_clock::time_point _replacedAt{};
};
