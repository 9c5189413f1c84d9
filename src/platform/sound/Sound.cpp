/*
 * CreateSoundEngine gives a MixerSoundEngine when no mixer engine is live and the device opens,
 * and otherwise the silent engine defined here. The free functions forward closing and device
 * events to whichever engine Live reports, and do nothing when there is none. The silent engine
 * keeps one source per name, so GetSoundSource answers as the mixer's engine does, and its handles
 * always report finished.
 */
#include "platform/sound/Sound.h"

#include <array>
#include <cstdio>
#include <map>
#include <utility>

#include "platform/sound/FreeListAllocator.h"
#include "platform/sound/MixerDevice.h"
#include "platform/sound/MixerSoundEngine.h"

namespace {

class SilentSource : public TISoundSource {
 public:
  explicit SilentSource(std::string name) : _name(std::move(name)) {}
  const std::string& GetName() const override { return _name; }

 private:
  std::string _name;
};

class SilentSound : public TISound {
 public:
  void SetPan(float) override {}
  void SetVolume(float) override {}
  void SetPaused(bool) override {}
  // Reports finished at once, so a caller waiting for a sound's end never waits.
  bool IsFinished() override { return true; }
  void Stop() override {}
};

/// Keeps the game going without an audio device: sources are kept by name, nothing plays,
/// and every handle reports that its sound has finished.
class SilentSoundEngine : public TISoundEngine {
 public:
  SilentSoundEngine() {
    // As the mixer's engine does: the blocks of the handles play keeps at once, made now.
    std::array<TISoundPtr, 16> ahead;
    // Handle() allocates each time, and the array releases all 16 blocks when the constructor
    // returns.
    for (TISoundPtr& sound : ahead) sound = Handle();
  }

  TISoundSource* AddSoundSourceFromMemory(const void*, std::size_t, const std::string& name,
                                          bool) override {
    // A new name inserts a null pointer, which the next line fills. A repeated name returns the
    // first source, as the mixer's engine does. The bytes are never looked at, so this never
    // returns null.
    auto& source = _sources[name];
    if (!source) source = std::make_unique<SilentSource>(name);
    return source.get();
  }
  TISoundSource* GetSoundSource(const std::string& name) override {
    auto it = _sources.find(name);
    return it == _sources.end() ? nullptr : it->second.get();
  }
  TISoundPtr Play2D(const std::string&, bool, bool, bool track, bool, bool) override {
    return track ? Handle() : nullptr;
  }
  TISoundPtr Play2DSource(TISoundSource*, bool, bool, bool track, bool) override {
    return track ? Handle() : nullptr;
  }
  void StopAllSounds() override {}
  bool IsSilent() const override { return true; }

 private:
  // A handle is made for nearly every effect played.
  static TISoundPtr Handle() {
    return std::allocate_shared<SilentSound>(FreeListAllocator<SilentSound>());
  }

  std::map<std::string, std::unique_ptr<SilentSource>> _sources;
};

}  // namespace

std::unique_ptr<TISoundEngine> CreateSoundEngine() {
  // While Live() reports an engine, the device is not opened a second time.
  if (MixerSoundEngine::Live()) {
    std::fprintf(stderr, "The audio device is taken by another engine: this one is silent.\n");
    return CreateSilentSoundEngine();
  }
  std::shared_ptr<MixerDevice> device = MixerDevice::Open();
  if (!device) return CreateSilentSoundEngine();
  return std::make_unique<MixerSoundEngine>(std::move(device));
}

std::unique_ptr<TISoundEngine> CreateSilentSoundEngine() {
  return std::make_unique<SilentSoundEngine>();
}

void CloseSoundDevice() {
  // Only a mixer engine holds a device; a silent one needs no closing.
  if (MixerSoundEngine* engine = MixerSoundEngine::Live()) engine->shutdown();
}

void AudioDeviceLost() {
  if (MixerSoundEngine* engine = MixerSoundEngine::Live()) engine->deviceLost();
}

void AudioDeviceAdded() {
  if (MixerSoundEngine* engine = MixerSoundEngine::Live()) engine->deviceAdded();
}
