// The sound engine on SDL's dummy audio driver, which mixes in real time without a device, and
// on its disk driver, which writes what would be heard into a file. Waits here are for audio
// to play out, never for game time.
#include "platform/sound/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/EmbeddedFiles.h"
#include "platform/input/Events.h"
#include "platform/sound/MixerDevice.h"
#include "support/RawAudio.h"

namespace {

const char* const kSounds[] = {"Sounds\\Music2.mp3",     "Sounds\\LaserShot1.mp3",
                               "Sounds\\Explo1.mp3",     "Sounds\\LaserShot2.mp3",
                               "Sounds\\Boo1.mp3",       "Sounds\\PowerUp1.mp3",
                               "Sounds\\ShieldsUp1.mp3", "Sounds\\Frequence1.mp3",
                               "Sounds\\Warning.mp3"};
const char* const kShort = "Sounds\\LaserShot1.mp3";  // the shortest effect
const char* const kPickup = "Sounds\\PowerUp1.mp3";
const char* const kExplosion = "Sounds\\Explo1.mp3";
const char* const kMusic = "Sounds\\Music2.mp3";

template <class Condition>
bool WaitFor(Condition done, double seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void Listen(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEmbeddedAssets();
    engine = CreateSoundEngine();
    ASSERT_FALSE(engine->IsSilent());
    for (const char* name : kSounds) {
      const EmbeddedFile* file = FindEmbeddedFile(name);
      ASSERT_NE(file, nullptr) << name;
      ASSERT_NE(engine->AddSoundSourceFromMemory(file->data, file->size, name, true), nullptr)
          << name;
    }
  }
  void TearDown() override {
    engine.reset();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ClearEmbeddedFiles();
  }

  TISoundSource* source(const char* name) { return engine->GetSoundSource(name); }
  TISoundPtr playTracked(const char* name, bool paused = false) {
    TISoundPtr sound = engine->Play2DSource(source(name), false, paused, true, false);
    EXPECT_NE(sound, nullptr);
    return sound;
  }

  std::unique_ptr<TISoundEngine> engine;
};

TEST_F(SoundTest, EverySourceIsFoundByItsNameAndAddedOnce) {
  for (const char* name : kSounds) {
    TISoundSource* found = source(name);
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(found->GetName(), name);
    const EmbeddedFile* file = FindEmbeddedFile(name);
    EXPECT_EQ(engine->AddSoundSourceFromMemory(file->data, file->size, name, true), found);
  }
  EXPECT_EQ(engine->GetSoundSource("Sounds\\Nope.mp3"), nullptr);
  EXPECT_EQ(engine->GetSoundSource("Sounds/LaserShot1.mp3"), nullptr);
}

TEST_F(SoundTest, BytesThatDoNotDecodeGiveNullAndOneLine) {
  const std::string garbage(5000, '\x5a');
  struct Case {
    const char* name;
    const void* data;
    std::size_t size;
  };
  const Case cases[] = {{"Bad\\Garbage.mp3", garbage.data(), garbage.size()},
                        {"Bad\\Empty.mp3", garbage.data(), 0},
                        {"Bad\\Null.mp3", nullptr, 100}};
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(engine->AddSoundSourceFromMemory(c.data, c.size, c.name, true), nullptr) << c.name;
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(message), 1) << message;
    EXPECT_NE(message.find(c.name), std::string::npos) << message;
    EXPECT_EQ(engine->GetSoundSource(c.name), nullptr);
  }
  // Playing nothing is harmless: a tracked play still answers, and reports finished.
  TISoundPtr none = engine->Play2DSource(nullptr, false, false, true, false);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->IsFinished());
  none->SetPan(1);
  none->SetPaused(false);
  EXPECT_EQ(engine->Play2DSource(nullptr, false, false, false, false), nullptr);
  EXPECT_EQ(engine->ChannelsInUse(), 0);
}

TEST_F(SoundTest, ACopiedSourceStreamsAfterTheCallersBytesAreGone) {
  const EmbeddedFile* file = FindEmbeddedFile(kShort);
  auto bytes = std::make_unique<std::vector<unsigned char>>(file->data, file->data + file->size);
  ASSERT_NE(engine->AddSoundSourceFromMemory(bytes->data(), bytes->size(), "Copy\\Shot", true),
            nullptr);
  std::fill(bytes->begin(), bytes->end(), 0);
  bytes.reset();
  // Streamed and looped: the stream keeps reading the engine's copy while it plays.
  TISoundPtr music = engine->Play2D("Copy\\Shot", true, false, true, true, false);
  ASSERT_NE(music, nullptr);
  Listen(0.5);
  EXPECT_FALSE(music->IsFinished());
}

TEST_F(SoundTest, TrackedPlaysGiveHandlesUntrackedPlaysNone) {
  EXPECT_EQ(engine->ChannelsInUse(), 0);
  TISoundPtr tracked = playTracked(kShort);
  EXPECT_FALSE(tracked->IsFinished());
  EXPECT_EQ(engine->Play2DSource(source(kShort), false, false, false, false), nullptr);
  TISoundPtr paused = playTracked(kShort, true);
  EXPECT_FALSE(paused->IsFinished());
  EXPECT_EQ(engine->ChannelsInUse(), 3);
  // Started paused without a handle, it could never be resumed: nothing is played.
  EXPECT_EQ(engine->Play2DSource(source(kShort), false, true, false, false), nullptr);
  EXPECT_EQ(engine->ChannelsInUse(), 3);

  ASSERT_TRUE(WaitFor([&] { return engine->ChannelsInUse() == 1; }));
  EXPECT_TRUE(tracked->IsFinished());
  EXPECT_FALSE(paused->IsFinished());  // a paused sound has not played to its end
}

TEST_F(SoundTest, APausedSoundWaitsAndThenPlaysToItsEnd) {
  TISoundPtr startedPaused = playTracked(kShort, true);
  TISoundPtr pausedLater = playTracked(kShort);
  pausedLater->SetPaused(true);
  Listen(0.6);  // far longer than the sound
  EXPECT_FALSE(startedPaused->IsFinished());
  EXPECT_FALSE(pausedLater->IsFinished());
  startedPaused->SetPaused(false);
  pausedLater->SetPaused(false);
  EXPECT_TRUE(WaitFor([&] { return startedPaused->IsFinished() && pausedLater->IsFinished(); }));
  EXPECT_EQ(engine->ChannelsInUse(), 0);
}

TEST_F(SoundTest, ASoundWhoseHandleIsDroppedWhilePlayingPlaysOn) {
  TISoundPtr sound = playTracked(kShort);
  sound.reset();
  EXPECT_EQ(engine->ChannelsInUse(), 1);
  EXPECT_TRUE(WaitFor([&] { return engine->ChannelsInUse() == 0; }));
}

TEST_F(SoundTest, DroppedPausedPickupSoundsGiveTheirChannelsBack) {
  const int before = engine->ChannelsInUse();
  // A pickup's life: made paused, steered, resumed, paused when it goes, dropped. Some go
  // before they were ever resumed.
  for (int i = 0; i < 300; ++i) {
    TISoundPtr sound = playTracked(kPickup, true);
    sound->SetVolume(0.75f);
    sound->SetPan((i % 81 - 40) / 40.0f);
    if (i % 3 != 0) sound->SetPaused(false);
    sound->SetPaused(true);
  }
  EXPECT_EQ(engine->ChannelsInUse(), before);

  // Many at once, more than the channels the mixer may grow to.
  std::vector<TISoundPtr> alive;
  for (int i = 0; i < 300; ++i) {
    alive.push_back(playTracked(kPickup, true));
    alive.back()->SetPaused(false);
    alive.back()->SetPaused(true);
  }
  EXPECT_GT(engine->ChannelsInUse(), before);
  alive.clear();
  EXPECT_EQ(engine->ChannelsInUse(), before);

  // Effects still get a channel and play.
  TISoundPtr shot = playTracked(kShort);
  EXPECT_FALSE(shot->IsFinished());
  EXPECT_EQ(engine->ChannelsInUse(), before + 1);
  EXPECT_TRUE(WaitFor([&] { return shot->IsFinished(); }));
}

TEST_F(SoundTest, WhenEveryChannelIsTakenTheOldestSoundGivesWay) {
  std::vector<TISoundPtr> sounds;
  for (int i = 0; i < 400; ++i) sounds.push_back(playTracked(kPickup));
  EXPECT_TRUE(sounds.front()->IsFinished());  // gave its channel to a later sound
  EXPECT_FALSE(sounds.back()->IsFinished());
  EXPECT_LE(engine->ChannelsInUse(), 256);
  // The handle of the sound that gave way steers nothing any more.
  sounds.front()->SetPaused(true);
  sounds.front()->Stop();
  EXPECT_FALSE(sounds.back()->IsFinished());
}

TEST_F(SoundTest, AStaleHandleNeverSteersTheSoundThatTookItsChannel) {
  TISoundPtr first = playTracked(kShort);
  first->Stop();
  EXPECT_TRUE(first->IsFinished());
  EXPECT_EQ(engine->ChannelsInUse(), 0);
  TISoundPtr second = playTracked(kShort);  // takes the channel that came free
  first->SetPaused(true);
  first->SetVolume(0);
  first->Stop();
  first.reset();  // dropping a stale handle stops nothing either
  EXPECT_FALSE(second->IsFinished());
  EXPECT_EQ(engine->ChannelsInUse(), 1);
  EXPECT_TRUE(WaitFor([&] { return second->IsFinished(); }));  // it was never paused
}

TEST_F(SoundTest, MusicIsStreamedAndLoopsUntilStopped) {
  EXPECT_EQ(engine->Play2D("Sounds\\Music2.mp3", true, false, false, false, false), nullptr);
  // A short sound as music shows the loop quickly.
  TISoundPtr looped = engine->Play2D(kShort, true, false, true, false, false);
  ASSERT_NE(looped, nullptr);
  EXPECT_EQ(engine->ChannelsInUse(), 0);  // music takes no effect channel
  Listen(0.7);
  EXPECT_FALSE(looped->IsFinished());
  looped->SetVolume(0.5f);
  looped->Stop();
  EXPECT_TRUE(looped->IsFinished());

  TISoundPtr once = engine->Play2D(kShort, false, false, true, true, false);
  ASSERT_NE(once, nullptr);
  EXPECT_TRUE(WaitFor([&] { return once->IsFinished(); }));

  TISoundPtr replaced = engine->Play2D(kShort, true, false, true, true, false);
  TISoundPtr replacing = engine->Play2D(kShort, true, false, true, true, false);
  EXPECT_TRUE(replaced->IsFinished());  // one music at a time
  EXPECT_FALSE(replacing->IsFinished());
}

TEST_F(SoundTest, TheMusicVolumeIsAShareOfTheLoudestWithTheMusicsOwnMultipliedIn) {
  // The music plays at its level in the mix, below full scale; the volumes are shares of it.
  auto mixed = [](float share) {
    return static_cast<int>(std::lround(MIX_MAX_VOLUME * share * MixerDevice::MUSIC_LEVEL));
  };
  engine->SetMusicVolume(0.5f);
  TISoundPtr music = engine->Play2D("Sounds\\Music2.mp3", true, false, true, true, false);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(Mix_VolumeMusic(-1), mixed(0.5f));
  music->SetVolume(0.5f);
  EXPECT_EQ(Mix_VolumeMusic(-1), mixed(0.25f));
  engine->SetMusicVolume(0);  // at once, on the music that plays
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  engine->SetMusicVolume(1);
  EXPECT_EQ(Mix_VolumeMusic(-1), mixed(0.5f));
}

TEST_F(SoundTest, HeldEffectsWaitForTheGameAndThoseItPausedItselfStayPaused) {
  TISoundPtr playing = playTracked(kShort);
  TISoundPtr pausedByGame = playTracked(kShort);
  pausedByGame->SetPaused(true);
  engine->PauseEffects(true);
  TISoundPtr begunMeanwhile = playTracked(kShort);
  Listen(0.6);  // far longer than the sound
  EXPECT_FALSE(playing->IsFinished());
  EXPECT_FALSE(begunMeanwhile->IsFinished());
  engine->PauseEffects(false);
  EXPECT_TRUE(WaitFor([&] { return playing->IsFinished() && begunMeanwhile->IsFinished(); }));
  EXPECT_FALSE(pausedByGame->IsFinished());
  pausedByGame->SetPaused(false);
  EXPECT_TRUE(WaitFor([&] { return pausedByGame->IsFinished(); }));
}

TEST_F(SoundTest, PlayingAnUnknownNameGivesAFinishedHandleOrNothing) {
  ::testing::internal::CaptureStderr();
  TISoundPtr missing = engine->Play2D("Sounds\\Nope.mp3", true, false, true, false, false);
  const std::string message = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->IsFinished());
  EXPECT_EQ(Lines(message), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(engine->Play2D("Sounds\\Nope.mp3", true, false, false, false, false), nullptr);
  ::testing::internal::GetCapturedStderr();
}

TEST_F(SoundTest, StopAllSoundsEndsEverySound) {
  TISoundPtr playing = playTracked(kPickup);
  TISoundPtr paused = playTracked(kPickup, true);
  TISoundPtr music = engine->Play2D("Sounds\\Music2.mp3", true, false, true, false, false);
  engine->Play2DSource(source(kPickup), false, false, false, false);
  engine->StopAllSounds();
  EXPECT_TRUE(playing->IsFinished());
  EXPECT_TRUE(paused->IsFinished());
  EXPECT_TRUE(music->IsFinished());
  EXPECT_EQ(engine->ChannelsInUse(), 0);
  paused->SetPaused(false);  // a stopped sound does not come back
  EXPECT_TRUE(paused->IsFinished());
}

TEST_F(SoundTest, HandlesOutliveTheEngine) {
  TISoundPtr paused = playTracked(kPickup, true);
  TISoundPtr playing = playTracked(kPickup);
  engine.reset();
  paused->SetPan(1);
  paused->SetPaused(false);
  EXPECT_TRUE(paused->IsFinished());
  EXPECT_TRUE(playing->IsFinished());
  paused.reset();
  playing.reset();
  engine = CreateSoundEngine();  // the device opens again
  EXPECT_FALSE(engine->IsSilent());
}

TEST_F(SoundTest, AfterTheDeviceIsClosedTheEngineAnswersButPlaysNothing) {
  TISoundPtr playing = playTracked(kPickup);
  CloseSoundDevice();
  EXPECT_TRUE(playing->IsFinished());
  TISoundPtr late = engine->Play2DSource(source(kShort), false, false, true, false);
  ASSERT_NE(late, nullptr);
  EXPECT_TRUE(late->IsFinished());
  EXPECT_EQ(engine->ChannelsInUse(), 0);
  EXPECT_NE(source(kShort), nullptr);
}

TEST_F(SoundTest, OnlyOneEngineHoldsTheDevice) {
  ::testing::internal::CaptureStderr();
  std::unique_ptr<TISoundEngine> second = CreateSoundEngine();
  EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()), 1);
  EXPECT_TRUE(second->IsSilent());
  EXPECT_FALSE(playTracked(kShort)->IsFinished());  // the first one still plays
}

TEST_F(SoundTest, WithoutAnAudioDeviceASilentEngineKeepsTheGameGoing) {
  engine.reset();
  setenv("SDL_AUDIODRIVER", "nonexistent", 1);
  ::testing::internal::CaptureStderr();
  engine = CreateSoundEngine();
  const std::string message = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->IsSilent());
  EXPECT_EQ(Lines(message), 1) << message;

  const EmbeddedFile* file = FindEmbeddedFile(kShort);
  TISoundSource* shot = engine->AddSoundSourceFromMemory(file->data, file->size, kShort, true);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(engine->GetSoundSource(kShort), shot);
  EXPECT_EQ(shot->GetName(), kShort);
  EXPECT_EQ(engine->Play2D("Sounds\\Music2.mp3", true, false, false, false, false), nullptr);
  EXPECT_EQ(engine->Play2DSource(shot, false, false, false, false), nullptr);
  TISoundPtr handle = engine->Play2DSource(shot, false, true, true, false);
  ASSERT_NE(handle, nullptr);
  handle->SetPan(-1);
  handle->SetVolume(0.5f);
  handle->SetPaused(false);
  EXPECT_TRUE(handle->IsFinished());
  engine->StopAllSounds();
}

// What is heard, read back from the disk driver's output: 16-bit stereo frames.
class SoundOutputTest : public ::testing::Test {
 protected:
  struct Peaks {
    int left = 0;
    int right = 0;
  };

  void SetUp() override {
    RegisterEmbeddedAssets();
    // A file of the test's own: the tests of this fixture run side by side.
    _file = ::testing::TempDir() + "sound_output-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
  }
  void TearDown() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::remove(_file.c_str());
    ClearEmbeddedFiles();
  }

  /// What the device put out while play ran on a fresh engine with the named sounds loaded:
  /// interleaved 16-bit stereo samples.
  std::vector<std::int16_t> capture(std::initializer_list<const char*> names,
                                    const std::function<void(TISoundEngine&)>& play) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", _file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);  // faster than real time
    {
      std::unique_ptr<TISoundEngine> engine = CreateSoundEngine();
      EXPECT_FALSE(engine->IsSilent());
      for (const char* name : names) {
        const EmbeddedFile* file = FindEmbeddedFile(name);
        EXPECT_NE(engine->AddSoundSourceFromMemory(file->data, file->size, name, true), nullptr);
      }
      play(*engine);
    }
    return ReadRawAudio(_file);
  }

  /// Plays the short effect steered while paused, the way the game steers its effects, and
  /// returns the loudest sample on each side of everything the device put out.
  Peaks play(float pan, float volume, float effects = 1) {
    const std::vector<std::int16_t> samples = capture({kShort}, [&](TISoundEngine& engine) {
      // At half the loudest, about the player's default, the shot stays below the limiter's
      // knee, where what is heard follows the volume in proportion.
      engine.SetEffectsVolume(0.5f * effects);
      TISoundPtr sound = engine.Play2DSource(engine.GetSoundSource(kShort), false, true, true, false);
      Listen(0.05);  // the device runs while the sound waits
      sound->SetPan(pan);
      sound->SetVolume(volume);
      sound->SetPaused(false);
      EXPECT_TRUE(WaitFor([&] { return sound->IsFinished(); }));
    });
    Peaks peaks;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
      peaks.left = std::max(peaks.left, std::abs(static_cast<int>(samples[i])));
      peaks.right = std::max(peaks.right, std::abs(static_cast<int>(samples[i + 1])));
    }
    return peaks;
  }

  /// Plays an effect count times at once, untouched, and returns what was heard.
  std::vector<std::int16_t> effect(const char* name, int count = 1) {
    return capture({name}, [&](TISoundEngine& engine) {
      std::vector<TISoundPtr> sounds;
      for (int i = 0; i < count; ++i) {
        sounds.push_back(engine.Play2DSource(engine.GetSoundSource(name), false, false, true, false));
      }
      EXPECT_TRUE(WaitFor([&] { return sounds.back()->IsFinished(); }));
    });
  }

  static int Peak(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
  }

  /// The RMS, in dB of full scale, of every 50 ms of the samples from the first one heard on.
  static std::vector<double> Loudness(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t WINDOW = 2 * 44100 / 20;
    std::size_t from = 0;
    while (from < samples.size() && samples[from] == 0) ++from;
    std::vector<double> levels;
    for (std::size_t at = from; at + WINDOW <= samples.size(); at += WINDOW) {
      double sum = 0;
      for (std::size_t i = at; i < at + WINDOW; ++i) sum += double(samples[i]) * samples[i];
      levels.push_back(10 * std::log10(sum / WINDOW / (32768.0 * 32768.0) + 1e-12));
    }
    return levels;
  }

  std::string _file;
};

TEST_F(SoundOutputTest, PanAndVolumeHoldFromTheFirstSampleHeard) {
  const Peaks full = play(0, 1);
  ASSERT_GT(full.left, 1000);
  ASSERT_GT(full.right, 1000);
  struct Case {
    float pan, volume, effects, left, right;  // expected peaks as parts of the full ones
  };
  const Case cases[] = {{-1, 1, 1, 1, 0},          {1, 1, 1, 0, 1},
                        {0.5f, 1, 1, 0.5f, 1},     {0, 0.5f, 1, 0.5f, 0.5f},
                        {-2, 0.75f, 1, 0.75f, 0},  {0, 0.5f, 0.5f, 0.25f, 0.25f},
                        {1, 1, 0.5f, 0, 0.5f}};
  for (const Case& c : cases) {
    const Peaks heard = play(c.pan, c.volume, c.effects);
    EXPECT_NEAR(heard.left, full.left * c.left, full.left * 0.05 + 2)
        << c.pan << " " << c.volume << " " << c.effects;
    EXPECT_NEAR(heard.right, full.right * c.right, full.right * 0.05 + 2)
        << c.pan << " " << c.volume << " " << c.effects;
  }
}

TEST_F(SoundOutputTest, AShotStandsOutOverTheMusicAndAnExplosionOverAShot) {
  const std::vector<double> music = Loudness(capture({kMusic}, [](TISoundEngine& engine) {
    engine.Play2D(kMusic, true, false, false, true, false);
    Listen(1.5);
  }));
  ASSERT_GT(music.size(), 100u);
  std::vector<double> sorted = music;
  std::sort(sorted.begin(), sorted.end());
  const double musicMedian = sorted[sorted.size() / 2];
  auto loudest = [&](const char* name) {
    const std::vector<double> levels = Loudness(effect(name));
    return levels.empty() ? -200 : *std::max_element(levels.begin(), levels.end());
  };
  const double shot = loudest(kShort);
  const double explosion = loudest(kExplosion);
  // Heard through a busy field they must still be told apart: each louder than what it plays
  // over, in the loudness of their loudest moment.
  EXPECT_GT(shot, musicMedian + 1) << "music " << musicMedian;
  EXPECT_GT(explosion, shot + 2);
  // Still the music carries the title on its own.
  EXPECT_GT(musicMedian, -20);
}

TEST_F(SoundOutputTest, ASoundBegunManyTimesAtOnceIsOnlyALittleLouderThanOnce) {
  // A comet hit at several points at once plays its explosion once for each: played four
  // times over the sum would be four times as loud and, at full scale, clipped.
  const int once = Peak(effect(kExplosion));
  const int four = Peak(effect(kExplosion, 4));
  ASSERT_GT(once, 1000);
  EXPECT_GT(four, once);
  EXPECT_LT(four, 2 * once);
}

// An audio device that goes away, as a headset pulled out does. The disk driver's device writes
// into a file; one that writes into /dev/full fails at its first write, and SDL reports it
// removed, as it does an unplugged device. Which device is the default is the file the disk
// driver names when a device opens.
class DeviceLossTest : public SoundOutputTest {
 protected:
  /// An engine on a device that is about to go away, playing the music as start-up does and
  /// an effect; `replacement` is the default device from then on.
  void startOnFailingDevice(const std::string& replacement) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);
    engine = CreateSoundEngine();
    ASSERT_FALSE(engine->IsSilent());
    for (const char* name : {kMusic, kPickup, kShort}) {
      const EmbeddedFile* file = FindEmbeddedFile(name);
      ASSERT_NE(engine->AddSoundSourceFromMemory(file->data, file->size, name, true), nullptr);
    }
    engine->Play2D(kMusic, true, false, false, true, false);
    pickup = engine->Play2DSource(engine->GetSoundSource(kPickup), false, false, true, false);
    ASSERT_FALSE(pickup->IsFinished());
    setenv("SDL_DISKAUDIOFILE", replacement.c_str(), 1);
  }
  void TearDown() override {
    pickup.reset();
    engine.reset();
    SoundOutputTest::TearDown();
  }

  /// True once the frames' event pumps have brought the music into the file.
  bool musicHeard() {
    return WaitFor([&] {
      PumpEvents();
      return Peak(ReadRawAudio(_file)) > 1000;
    }, 10);
  }
  /// True once the frames' event pumps have left the engine playing nothing: a play begun
  /// reports at once that it has finished.
  bool silent() {
    return WaitFor([&] {
      PumpEvents();
      return engine->Play2DSource(engine->GetSoundSource(kShort), false, false, true, false)
          ->IsFinished();
    }, 10);
  }

  static int Count(const std::string& text, const std::string& line) {
    int n = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  }

  std::unique_ptr<TISoundEngine> engine;
  TISoundPtr pickup;
};

TEST_F(DeviceLossTest, WhenTheDeviceGoesAwayTheGamePlaysOnOnTheDefaultDevice) {
  startOnFailingDevice(_file);
  ::testing::internal::CaptureStderr();
  const bool heard = musicHeard();
  const std::string message = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(heard) << "the music did not come back: " << message;
  EXPECT_EQ(Count(message, "The audio device went away: the sound plays on the default device."),
            1)
      << message;
  // What played on the lost device has ended with it; new sounds play on the new one.
  EXPECT_TRUE(pickup->IsFinished());
  TISoundPtr shot = engine->Play2DSource(engine->GetSoundSource(kShort), false, false, true, false);
  EXPECT_FALSE(shot->IsFinished());
}

TEST_F(DeviceLossTest, WithoutAnotherDeviceTheGameGoesOnSilentlyUntilOneIsAdded) {
  struct Case {
    const char* replacement;
    const char* says;
  };
  const Case cases[] = {
      {"/no/such/folder/sound.raw", "The audio device went away and no other opens"},
      // One that fails as soon as it opens is not opened again and again.
      {"/dev/full", "The audio device failed again: the game plays on without sound until"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replacement);
    startOnFailingDevice(c.replacement);
    ::testing::internal::CaptureStderr();
    const bool quiet = silent();
    std::string message = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(quiet) << message;
    EXPECT_EQ(Count(message, c.says), 1) << message;
    EXPECT_TRUE(pickup->IsFinished());
    EXPECT_EQ(engine->ChannelsInUse(), 0);

    // A device plugged in: SDL says so, and the sound comes back on it.
    std::remove(_file.c_str());
    setenv("SDL_DISKAUDIOFILE", _file.c_str(), 1);
    SDL_Event added{};
    added.type = SDL_AUDIODEVICEADDED;
    added.adevice.iscapture = 0;
    ASSERT_EQ(SDL_PushEvent(&added), 1) << SDL_GetError();
    ::testing::internal::CaptureStderr();
    const bool heard = musicHeard();
    message = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(heard) << message;
    EXPECT_EQ(Count(message, "An audio device was added: the sound plays again."), 1) << message;
    pickup.reset();
    engine.reset();
  }
}

}  // namespace
