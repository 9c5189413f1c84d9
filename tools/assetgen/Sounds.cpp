#include "Sounds.h"

#include <cstdio>
#include <functional>

#include "Effects.h"
#include "Music.h"

namespace {

// Peak level of every sound before encoding. The encoder's filtering can lift peaks by a few
// tenths of a decibel, so this leaves room to stay below full scale after decoding.
constexpr double kPeakDb = 1.5;

}  // namespace

bool WriteSounds(const std::string& dir) {
  Stereo music = MakeMusic();
  Normalise(music, kPeakDb);
  if (!WriteWav(dir + "/Music2.wav", music)) return false;
  const std::pair<const char*, std::function<Mono()>> effects[] = {
      {"LaserShot1", MakeLaserShot1}, {"Explo1", MakeExplosion},
      {"LaserShot2", MakeLaserShot2}, {"Boo1", MakeBoo},
      {"PowerUp1", MakeShieldHum},    {"ShieldsUp1", MakeShieldsUp},
      {"Frequence1", MakeWeaponSignal}, {"Warning", MakeWarning},
  };
  for (const auto& [name, make] : effects) {
    Mono sound = make();
    Normalise(sound, kPeakDb);
    std::string path = dir + "/" + name + ".wav";
    if (!WriteWav(path, sound)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}
