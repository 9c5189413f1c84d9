// A recording played back in process: the viewer's volume keys set the volumes while the
// recorded ones change nothing, and each frame lasts as long as the recorded clock says,
// whether the recorded run was slower or faster than the display.
#include "replay/Replayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "controls/VolumeControl.h"
#include "harness/GameRun.h"
#include "platform/input/Input.h"
#include "replay/Recording.h"
#include "support/EndToEnd.h"
#include "support/RecordingSoundEngine.h"

namespace {

using K = RecordedEvent::Kind;

// A recording of `frames` frames `stepMs` apart, with `events` at the frames they name.
Recording Recorded(const std::string& file, int frames, int stepMs,
                   const std::vector<std::pair<int, RecordedEvent>>& events = {}) {
  Recording start;
  start.gameVersion = GameVersion();
  start.seed = 6;
  TRecordingWriter writer;
  std::string error;
  EXPECT_TRUE(writer.open(file, start, error)) << error;
  writer.addStart(0, {});
  for (int frame = 0; frame < frames; ++frame) {
    std::vector<RecordedEvent> now;
    for (const auto& [at, event] : events) {
      if (at == frame) now.push_back(event);
    }
    writer.addFrame(static_cast<std::int64_t>(frame) * stepMs, now);
  }
  EXPECT_TRUE(writer.finish());
  Recording recording;
  EXPECT_TRUE(ReadRecordingFile(file, recording, error)) << error;
  return recording;
}

void Tap(InputState& keys, int vk) {
  keys.pressKey(vk);
  keys.releaseKey(vk);
}

TEST(ReplayerTest, TheViewersVolumeKeysSetTheVolumesAndTheRecordedOnesNothing) {
  TempDir dir;
  // The recorded player muted the sound, turned the music down and the effects up.
  std::vector<std::pair<int, RecordedEvent>> keys;
  for (const auto& [frame, key] : std::vector<std::pair<int, int>>{
           {10, TVolumeControl::KEY_MUTE},
           {20, TVolumeControl::KEY_MUSIC_DOWN},
           {30, TVolumeControl::KEY_EFFECTS_UP},
           {40, TVolumeControl::KEY_MUTE}}) {
    keys.push_back({frame, {K::KeyPress, key}});
    keys.push_back({frame + 1, {K::KeyRelease, key}});
  }
  const Recording recording = Recorded(dir.file("volume.rec"), 60, 12, keys);

  GameRunOptions options;
  options.openGraphics = false;
  auto engine = std::make_unique<RecordingSoundEngine>();
  RecordingSoundEngine* sounds = engine.get();
  options.soundEngine = std::move(engine);
  TGameRun run(std::move(options));
  TReplayer replayer(recording);
  replayer.begin();
  run.setInput(&replayer);
  const float music = sounds->musicVolume;
  const float effects = sounds->effectsVolume;
  ASSERT_GT(effects, 0.0f);
  for (int frame = 0; frame < 50; ++frame) {
    run.step();
    ASSERT_EQ(sounds->musicVolume, music) << "frame " << frame;
    ASSERT_EQ(sounds->effectsVolume, effects) << "frame " << frame;
  }

  // The window's events go to the viewer's own input state during a replay.
  Tap(LiveInput(), TVolumeControl::KEY_EFFECTS_DOWN);
  run.step();
  EXPECT_EQ(sounds->musicVolume, music);
  EXPECT_FLOAT_EQ(sounds->effectsVolume,
                  TVolumeControl::Loudness(PlayerSettings::DEFAULT_VOLUME - 1));
  Tap(LiveInput(), TVolumeControl::KEY_MUTE);
  run.step();
  EXPECT_EQ(sounds->musicVolume, 0.0f);
  EXPECT_EQ(sounds->effectsVolume, 0.0f);
  EXPECT_EQ(replayer.remaining(), recording.frames.size() - 52);
}

TEST(ReplayerTest, EachFrameLastsAsLongAsTheRecordedClockSays) {
  TempDir dir;
  struct Case {
    const char* name;
    int stepMs;
    int frames;
  };
  const Case cases[] = {
      {"recorded at 50 frames a second, slower than the display", 20, 60},
      {"recorded at 500 frames a second, faster than the display", 2, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Recording recording = Recorded(dir.file("paced.rec"), c.frames, c.stepMs);
    GameRunOptions options;
    // A window, whose frames are paced, and no drawing, so that frames cost next to nothing.
    options.openGraphics = true;
    options.backend = GraphicsBackend::Null;
    options.soundEngine = std::make_unique<RecordingSoundEngine>();
    TGameRun run(std::move(options));
    TReplayer replayer(recording);
    replayer.begin();
    run.setInput(&replayer);
    // The first frame follows the display's pace: its reading came after the recorded start-up.
    run.step();
    const auto start = std::chrono::steady_clock::now();
    while (replayer.remaining() > 0) run.step();
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    const double recordedMs = (c.frames - 1) * c.stepMs;
    // At the display's own 85 frames a second: 694 ms for the first, 1752 ms for the second.
    // Slower than that is only guarded against a hang: the recorded time or the display's
    // pace, whichever is longer, four times over, so that a slow or busy machine passes too.
    const double displayMs = (c.frames - 1) * 1000.0 / 85;
    EXPECT_GE(elapsedMs, recordedMs - 25) << "faster than it was recorded";
    EXPECT_LT(elapsedMs, 4 * std::max(displayMs, recordedMs)) << "slower than it was recorded";
  }
}

}  // namespace
