// The handle of one sound that the mixer engine plays.
#pragma once

#include <memory>

#include "platform/sound/MixerDevice.h"
#include "platform/sound/Sound.h"

class MixerSound : public TISound {
 public:
  /// The device is shared: a handle may outlive the engine (it then reports finished).
  MixerSound(std::shared_ptr<MixerDevice> device, MixerVoice voice);
  /// A paused sound is stopped so that its channel comes free; a playing one plays on.
  ~MixerSound() override;
  MixerSound(const MixerSound&) = delete;
  MixerSound& operator=(const MixerSound&) = delete;

  void SetPan(float pan) override;
  void SetVolume(float volume) override;
  void SetPaused(bool paused) override;
  bool IsFinished() override;
  void Stop() override;

 private:
  std::shared_ptr<MixerDevice> _device;
  MixerVoice _voice;
};
