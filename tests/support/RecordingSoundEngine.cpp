/*
 * Stands in for the game's sound engine: both play calls go through record, which appends a Play
 * carrying a fresh handle to `plays`, so tests read back every play in call order with playsOf and
 * countOf. Sources live in a name-keyed map and are made once per name.
 */
#include "support/RecordingSoundEngine.h"

#include <algorithm>
#include <iterator>
#include <utility>

TISoundSource* RecordingSoundEngine::AddSoundSourceFromMemory(const void*, std::size_t,
                                                              const std::string& name, bool) {
  return addSource(name);
}

TISoundSource* RecordingSoundEngine::addSource(const std::string& name) {
  // operator[] inserts an empty slot for a new name; a repeated name returns the source made
  // first, so pointers handed out earlier stay the same.
  auto& source = _sources[name];
  if (!source) source = std::make_unique<Source>(name);
  return source.get();
}

TISoundSource* RecordingSoundEngine::GetSoundSource(const std::string& name) {
  auto it = _sources.find(name);
  return it == _sources.end() ? nullptr : it->second.get();
}

TISoundPtr RecordingSoundEngine::Play2D(const std::string& name, bool looped, bool startPaused,
                                        bool track, bool streamed, bool) {
  return record(Play{name, looped, startPaused, track, streamed, true, nullptr});
}

TISoundPtr RecordingSoundEngine::Play2DSource(TISoundSource* source, bool looped,
                                              bool startPaused, bool track, bool) {
  // A null source is recorded under the empty name.
  return record(
      Play{source ? source->GetName() : std::string(), looped, startPaused, track, false, false,
           nullptr});
}

TISoundPtr RecordingSoundEngine::record(Play play) {
  // The handle is always kept in the Play; the caller receives it only when it asked to track the
  // sound, otherwise nullptr.
  play.sound = std::make_shared<RecordingSound>(play.startPaused);
  plays.push_back(play);
  return play.track ? play.sound : nullptr;
}

void RecordingSoundEngine::StopAllSounds() {
  // Stops every handle ever made, returned or not; the plays themselves stay recorded.
  for (Play& play : plays) play.sound->Stop();
}

std::vector<RecordingSoundEngine::Play> RecordingSoundEngine::playsOf(
    const std::string& source) const {
  std::vector<Play> result;
  std::copy_if(plays.begin(), plays.end(), std::back_inserter(result),
               [&](const Play& play) { return play.source == source; });
  return result;
}

int RecordingSoundEngine::countOf(const std::string& source) const {
  return static_cast<int>(std::count_if(plays.begin(), plays.end(), [&](const Play& play) {
    return play.source == source;
  }));
}
