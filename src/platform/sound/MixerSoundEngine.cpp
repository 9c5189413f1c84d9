/*
 * Plays named sources through one shared MixerDevice. Short, unlooped, unstreamed plays become
 * decoded effects, and looped or streamed plays go to the device's music stream. A file-scope
 * pointer records the engine made last; Live() returns it, and the destructor clears it only while
 * it still points here. deviceLost remembers which source was streaming and hands the device a
 * callback that unloads every source. It then tries replaceDevice, which reopens the device,
 * reloads every source and resumes that music. A loss soon after a replacement leaves the engine
 * silent until deviceAdded tries again.
 */
#include "platform/sound/MixerSoundEngine.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/sound/FreeListAllocator.h"
#include "platform/sound/MixerSound.h"

namespace {
// Set by every constructor, so the engine made last is the live one. Because the destructor clears
// it only when it still points to itself, destroying an older engine leaves a newer one live.
MixerSoundEngine* liveEngine = nullptr;
constexpr std::size_t HANDLES_AHEAD = 16;
}  // namespace

MixerSoundEngine::MixerSoundEngine(std::shared_ptr<MixerDevice> device)
    : _device(std::move(device)) {
  liveEngine = this;
  // The handles that play keeps alive at once, made and dropped now: their blocks then wait
  // for the handles of play.
  std::array<TISoundPtr, HANDLES_AHEAD> ahead;
  // track is true so that handle really allocates; the default voice plays nothing. The array dies
  // at the end of the constructor, so all HANDLES_AHEAD blocks are released together.
  for (TISoundPtr& sound : ahead) sound = handle(MixerVoice{}, true);
}

MixerSoundEngine::~MixerSoundEngine() {
  // The source map would free decoded data on its own; shutdown first stops every sound so that
  // nothing still plays what is freed.
  shutdown();
  if (liveEngine == this) liveEngine = nullptr;
}

MixerSoundEngine* MixerSoundEngine::Live() { return liveEngine; }

void MixerSoundEngine::shutdown() {
  // Stopping comes before unloading so that no channel plays a chunk or stream as it is freed, and
  // the device is closed last.
  _device->stopAll();
  for (auto& entry : _sources) entry.second->unload();
  _device->close();
}

void MixerSoundEngine::deviceLost() {
  // A device that is not open has nothing to lose, and no replacement is tried for it.
  if (!_device->isOpen()) return;
  for (auto& entry : _sources) {
    // Matches the device's current music against each source's open stream. When none matches,
    // _lostMusic keeps the value it had.
    if (entry.second->streams(_device->musicStream())) _lostMusic = entry.second.get();
  }
  _device->lose([this] {
    for (auto& entry : _sources) entry.second->unload();
  });
  const auto now = std::chrono::steady_clock::now();
  // The epoch means no device has been replaced yet, so the first loss always tries one. Example:
  // replaced at t and lost at t+1 s, 1 s is below 2 s, so the engine stays silent; lost at t+3 s,
  // a replacement is tried.
  if (_replacedAt != std::chrono::steady_clock::time_point{} &&
      now - _replacedAt < LOST_AGAIN_AT_ONCE) {
    std::fprintf(stderr,
                 "The audio device failed again: the game plays on without sound until an "
                 "audio device is added.\n");
    return;
  }
  if (replaceDevice()) {
    std::fprintf(stderr, "The audio device went away: the sound plays on the default device.\n");
  } else {
    std::fprintf(stderr,
                 "The audio device went away and no other opens (%s): the game plays on "
                 "without sound.\n",
                 Mix_GetError());
  }
}

void MixerSoundEngine::deviceAdded() {
  if (!_device->isLost()) return;
  if (replaceDevice()) std::fprintf(stderr, "An audio device was added: the sound plays again.\n");
}

bool MixerSoundEngine::replaceDevice() {
  // On failure _replacedAt and _lostMusic stay unchanged, so a later deviceAdded can still resume
  // the same music.
  if (!_device->openAgain()) return false;
  _replacedAt = std::chrono::steady_clock::now();
  for (auto& entry : _sources) entry.second->load();
  // stream() returns the stream that load just opened, or opens one now for a source small enough
  // to have been decoded as an effect.
  if (_lostMusic) _device->resumeMusic(_lostMusic->stream());
  _lostMusic = nullptr;
  return true;
}

TISoundSource* MixerSoundEngine::AddSoundSourceFromMemory(const void* data, std::size_t length,
                                                          const std::string& name, bool copy) {
  // Callers hold sources by pointer: a second source of a name would leave them steering the
  // old one, so the first stays.
  if (MixerSource* existing = find(name)) return existing;
  // The lookup comes first, so a known name is returned even while the device is closed; only new
  // sources are refused then.
  if (!_device->isOpen()) return nullptr;
  if (!data) {
    std::fprintf(stderr, "Sound \"%s\" has no data.\n", name.c_str());
    return nullptr;
  }
  auto source = std::make_unique<MixerSource>(data, length, name, copy);
  // On failure the unique_ptr frees the source and the map stays unchanged, so a later call with
  // the same name tries again.
  if (!source->load()) return nullptr;
  MixerSource* added = source.get();
  _sources.emplace(name, std::move(source));
  return added;
}

TISoundSource* MixerSoundEngine::GetSoundSource(const std::string& name) { return find(name); }

TISoundPtr MixerSoundEngine::Play2D(const std::string& name, bool looped, bool startPaused,
                                    bool track, bool streamed, bool effects) {
  if (startPaused && !track) return nullptr;  // nobody could ever resume it
  MixerSource* source = find(name);
  if (!source) {
    std::fprintf(stderr, "Sound \"%s\" is not loaded.\n", name.c_str());
    // A tracked play of an unknown name still gets a non-null handle, over an empty voice.
    return handle(MixerVoice{}, track);
  }
  // Any looped play goes to the music stream, even for a small source, so looped is always false
  // on this path.
  if (!looped && !streamed) return Play2DSource(source, looped, startPaused, track, effects);
  MixerVoice voice;
  // With the device closed the voice stays default, and a tracked caller still gets a handle.
  if (_device->isOpen()) voice = _device->playMusic(source->stream(), looped, startPaused);
  return handle(voice, track);
}

TISoundPtr MixerSoundEngine::Play2DSource(TISoundSource* source, bool looped, bool startPaused,
                                          bool track, bool /*effects*/) {
  if (startPaused && !track) return nullptr;  // nobody could ever resume it
  // A pointer this engine does not hold gives null here, and the play then yields a handle over an
  // empty voice.
  MixerSource* mine = own(source);
  MixerVoice voice;
  if (mine && _device->isOpen()) voice = _device->playEffect(mine->effect(), looped, startPaused);
  return handle(voice, track);
}

void MixerSoundEngine::StopAllSounds() { _device->stopAll(); }

int MixerSoundEngine::ChannelsInUse() { return _device->channelsInUse(); }

void MixerSoundEngine::SetMusicVolume(float volume) { _device->setMusicVolume(volume); }

void MixerSoundEngine::SetEffectsVolume(float volume) { _device->setEffectsVolume(volume); }

void MixerSoundEngine::PauseEffects(bool paused) { _device->pauseEffects(paused); }

MixerSource* MixerSoundEngine::find(const std::string& name) {
  auto it = _sources.find(name);
  return it == _sources.end() ? nullptr : it->second.get();
}

MixerSource* MixerSoundEngine::own(const TISoundSource* source) {
  // Compared by address only: a pointer from another engine may no longer point anywhere.
  for (auto& entry : _sources) {
    // A linear scan over every source, since the map is keyed by name, not address.
    if (entry.second.get() == source) return entry.second.get();
  }
  return nullptr;
}

TISoundPtr MixerSoundEngine::handle(MixerVoice voice, bool track) {
  if (!track) return nullptr;
  // A handle is made for nearly every effect played: their blocks are reused.
  return std::allocate_shared<MixerSound>(FreeListAllocator<MixerSound>(), _device, voice);
}
