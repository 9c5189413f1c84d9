// A sound engine for game-logic tests: it plays nothing, records every play in order and hands
// out handles that remember how they were steered.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/Sound.h"

/// A handle that records its pan, volume and pause state. A test ends the sound with finish().
class RecordingSound : public TISound {
 public:
  explicit RecordingSound(bool paused) : paused(paused) {}
  void SetPan(float p) override { pan = p; }
  void SetVolume(float v) override { volume = v; }
  void SetPaused(bool p) override {
    paused = p;
    if (!p) everResumed = true;
  }
  bool IsFinished() override { return finished; }
  void Stop() override {
    stopped = true;
    finished = true;
  }
  /// The sound has played to its end.
  void finish() { finished = true; }

  float pan = 0;
  float volume = 1;
  bool paused = false;
  bool everResumed = false;  ///< SetPaused(false) was called at least once
  bool finished = false;
  bool stopped = false;
};

class RecordingSoundEngine : public TISoundEngine {
 public:
  /// One call of Play2D or Play2DSource.
  struct Play {
    std::string source;  ///< the source's name ("" for a null source)
    bool looped = false;
    bool startPaused = false;
    bool track = false;
    bool streamed = false;  ///< Play2D's stream flag (false for Play2DSource)
    bool byName = false;    ///< made by Play2D
    /// The handle, kept here even when none was returned; its use_count tells whether the game
    /// still holds it.
    std::shared_ptr<RecordingSound> sound;
  };

  TISoundSource* AddSoundSourceFromMemory(const void* data, std::size_t length,
                                          const std::string& name, bool copy) override;
  TISoundSource* GetSoundSource(const std::string& name) override;
  TISoundPtr Play2D(const std::string& name, bool looped, bool startPaused, bool track,
                    bool streamed, bool effects) override;
  TISoundPtr Play2DSource(TISoundSource* source, bool looped, bool startPaused, bool track,
                          bool effects) override;
  void StopAllSounds() override;
  void SetMusicVolume(float volume) override { musicVolume = volume; }
  void SetEffectsVolume(float volume) override { effectsVolume = volume; }
  void PauseEffects(bool paused) override { effectsPaused = paused; }

  /// A source of that name, as start-up would add it.
  TISoundSource* addSource(const std::string& name);
  /// The plays of one source, in order.
  std::vector<Play> playsOf(const std::string& source) const;
  /// How many times a source was played.
  int countOf(const std::string& source) const;

  std::vector<Play> plays;
  float musicVolume = 1;    ///< as last set by the game
  float effectsVolume = 1;
  bool effectsPaused = false;

 private:
  class Source : public TISoundSource {
   public:
    explicit Source(std::string name) : _name(std::move(name)) {}
    const std::string& GetName() const override { return _name; }

   private:
    std::string _name;
  };
  TISoundPtr record(Play play);

  std::map<std::string, std::unique_ptr<Source>> _sources;
};
