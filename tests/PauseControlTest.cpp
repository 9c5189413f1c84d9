// Pausing a wave, on the virtual clock: while paused nothing of the game moves or counts, and
// the game goes on exactly as it would have without the pause. What the paused frame shows is
// read back from the GL backend.
#include "controls/PauseControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/GameStateHash.h"
#include "app/PlayerSettings.h"
#include "app/Globals.h"
#include "controls/ControlBindings.h"
#include "controls/VolumeControl.h"
#include "fsm/StateIds.h"
#include "harness/Autopilot.h"
#include "harness/GameRun.h"
#include "harness/InputScript.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "render/ParticleList.h"
#include "render/PlayerOverlay.h"
#include "render/Star.h"
#include "support/RecordingSoundEngine.h"

namespace {

bool InWave(int state) {
  return state == STATE_PLAY_WAVE1 || state == STATE_PLAY_WAVE2 || state == STATE_PLAY_WAVE3;
}

// Another source's keys with a pause put in: P at frame `at`, P again `length` frames later,
// and the source's own keys held back meanwhile, so that the source plays the same game.
class PausingInput : public TInputSource {
 public:
  PausingInput(TInputSource& source, int at, int length, int key)
      : _source(source), _at(at), _length(length), _key(key) {}
  void feed(int frame) override {
    const int resume = _at + _length;
    if (frame == _at || frame == resume) Input().pressKey(_key);
    if (frame == _at + 1 || frame == resume + 1) Input().releaseKey(_key);
    if (frame < _at) _source.feed(frame);
    if (frame >= resume) _source.feed(frame - _length);
  }

 private:
  TInputSource& _source;
  int _at, _length, _key;
};

// What the game is at one frame: every body, the score and counts, the ship's state, the
// particles, the stars and the game's time.
struct Snapshot {
  int state = 0;
  std::uint64_t bodies = 0;
  int score = 0, lives = 0, kills = 0, deaths = 0;
  bool dead = false, invulnerable = false;
  int shield = 0;
  std::size_t particles = 0;
  float starX = 0, starY = 0, starZ = 0;  ///< summed over every star
  int time = 0;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const TGameRun& run) {
  Snapshot s;
  s.state = run.state();
  s.bodies = HashBodies();
  s.score = score;
  const THumanPlayer& ship = *gameField->human();
  s.lives = ship._lives;
  s.kills = ship.getKills();
  s.deaths = ship.getDeaths();
  s.dead = ship.isDead();
  s.invulnerable = ship._invulnerable;
  s.shield = ship.Shield.percentage;
  s.particles = static_cast<std::size_t>(ParticleCount());
  for (const TStar& star : starList) {
    s.starX += star.X;
    s.starY += star.Y;
    s.starZ += star.Z;
  }
  s.time = MilliSecs();
  return s;
}

constexpr int SEED = 5;

std::vector<Snapshot> Play(TInputSource& input, int frames) {
  GameRunOptions options;
  options.seed = SEED;
  options.soundEngine = std::make_unique<RecordingSoundEngine>();
  TGameRun run(std::move(options));
  run.setInput(&input);
  std::vector<Snapshot> taken;
  while (run.frame() < frames) {
    run.step();
    taken.push_back(Take(run));
  }
  return taken;
}

TEST(PauseControlTest, APausedWaveStandsStillAndGoesOnAsIfNeverPaused) {
  // Far enough for the autopilot to have died in a wave: the pause then falls where the ship
  // waits for its respawn, with invulnerability, pickups and refills to follow.
  constexpr int FRAMES = 85 * 80;
  TAutopilot referencePilot;
  const std::vector<Snapshot> reference = Play(referencePilot, FRAMES);
  int at = -1;
  for (int f = 1; f < FRAMES && at < 0; ++f) {
    if (InWave(reference[f].state) && reference[f].dead) at = f + 1;
  }
  ASSERT_GT(at, 0) << "the autopilot never died";
  ASSERT_LT(at, FRAMES - 85 * 8);

  for (const int key : {TPauseControl::KEY_P, TPauseControl::KEY_PAUSE}) {
    SCOPED_TRACE(key);
    constexpr int LENGTH = 85 * 7;  // longer than the respawn and the invulnerability
    TAutopilot pilot;
    PausingInput input(pilot, at, LENGTH, key);
    std::vector<Snapshot> paused;
    {
      GameRunOptions options;
      options.seed = SEED;
      auto engine = std::make_unique<RecordingSoundEngine>();
      RecordingSoundEngine* sounds = engine.get();
      options.soundEngine = std::move(engine);
      TGameRun run(std::move(options));
      run.setInput(&input);
      const float playingMusic = sounds->musicVolume;
      while (run.frame() < FRAMES + LENGTH) {
        run.step();
        paused.push_back(Take(run));
        const int frame = run.frame() - 1;
        if (frame == at) {
          EXPECT_TRUE(pauseControl->paused());
          EXPECT_TRUE(sounds->effectsPaused);
          EXPECT_FLOAT_EQ(sounds->musicVolume, playingMusic * TVolumeControl::PAUSED_MUSIC);
        }
        if (frame == at + LENGTH) {
          EXPECT_FALSE(pauseControl->paused());
          EXPECT_FALSE(sounds->effectsPaused);
          EXPECT_FLOAT_EQ(sounds->musicVolume, playingMusic);
        }
      }
    }
    // While paused, every frame is the frame before the pause: nothing moved or counted.
    for (int f = at; f < at + LENGTH; ++f) {
      ASSERT_EQ(paused[f], reference[at - 1]) << "paused frame " << f - at;
    }
    // Then the same game, frame by frame.
    for (int f = at; f < FRAMES; ++f) {
      ASSERT_EQ(paused[f + LENGTH], reference[f]) << "frame " << f << " of the game";
    }
  }
}

TEST(PauseControlTest, OnlyAWaveInPlayPausesAndLosingTheFocusPausesIt) {
  TGameRun run;
  TInputScript script;
  // P on the title and in the wave's intro does nothing, and is not kept for the wave.
  script.tap(10, 'P').tap(90, KEY_SPACE).tap(150, 'P').tap(200, KEY_SPACE);
  run.setInput(&script);
  run.runUntil(300);
  ASSERT_EQ(run.state(), STATE_PLAY_WAVE1);
  EXPECT_FALSE(pauseControl->paused());

  Input().loseFocus();
  run.step();
  EXPECT_TRUE(pauseControl->paused());
  // Regaining it does not go on by itself; P does.
  run.runUntil(400);
  EXPECT_TRUE(pauseControl->paused());
  Input().pressKey('P');
  run.step();
  EXPECT_FALSE(pauseControl->paused());

  // Escape while paused ends the program, as it does in a wave.
  Input().pressKey(TPauseControl::KEY_PAUSE);
  run.step();
  ASSERT_TRUE(pauseControl->paused());
  Input().pressKey(KEY_ESCAPE);
  run.step();
  EXPECT_TRUE(run.ended());
}

// The window loses the focus on a wave's intro and nobody comes back: the intro runs out and
// the wave begins paused, whichever wave it is and whoever plays, and stays so until the player
// is back and goes on. With the focus back before the wave begins, it plays.
TEST(PauseControlTest, AWaveThatBeginsWithoutTheFocusBeginsPaused) {
  struct Case {
    const char* what;
    int intro;
    bool pad;
    bool focusBack;
  };
  const Case cases[] = {
      {"the first wave's intro, keyboard", STATE_WAVE1_INTRO, false, false},
      {"the first wave's intro, pad", STATE_WAVE1_INTRO, true, false},
      {"an intro between waves, keyboard", STATE_WAVE2_INTRO, false, false},
      {"an intro between waves, pad", STATE_WAVE3_INTRO, true, false},
      {"the focus back before the wave begins", STATE_WAVE1_INTRO, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameRunOptions options;
    options.openGraphics = false;
    TGameRun run(std::move(options));
    Input().setJoystick(0, c.pad, true);
    // Start on the title and on an intro: the pad's, or Space.
    const auto start = [&] {
      if (c.pad) {
        Input().pressPadButton(0, PadButton::Start);
        Input().releasePadButton(0, PadButton::Start);
      } else {
        Input().pressKey(KEY_SPACE);
        Input().releaseKey(KEY_SPACE);
      }
      run.step();
    };
    run.step();
    start();
    ASSERT_EQ(run.state(), STATE_WAVE1_INTRO);
    while (run.state() != c.intro) {
      start();  // skips the intro
      ASSERT_TRUE(InWave(run.state()));
      if (run.state() == STATE_PLAY_WAVE2) gameField->human()->_kills = 100;
      run.clock().advance(50000);  // waves 1 and 3 end on their clock
      for (int i = 0; i < 3 && InWave(run.state()); ++i) run.step();
      ASSERT_FALSE(pauseControl->paused());
    }
    ASSERT_EQ(gameField->human()->_keyboard, !c.pad);

    Input().loseFocus();
    run.step();
    if (c.focusBack) Input().gainFocus();
    for (int i = 0; i < 85 * 6 && !InWave(run.state()); ++i) run.step();
    ASSERT_EQ(run.state(), c.intro + 1) << "the intro runs out by itself";
    run.step();
    EXPECT_EQ(pauseControl->paused(), !c.focusBack);
    if (c.focusBack) continue;

    const int stoodAt = MilliSecs();
    const int lives = gameField->human()->_lives;
    for (int i = 0; i < 85 * 20; ++i) run.step();
    EXPECT_TRUE(pauseControl->paused());
    EXPECT_EQ(MilliSecs(), stoodAt) << "the wave's clock stands still";
    EXPECT_EQ(run.state(), c.intro + 1);
    EXPECT_EQ(gameField->human()->_lives, lives);

    // Back at the window, the player goes on with what they play with.
    Input().gainFocus();
    if (c.pad) {
      start();
    } else {
      Input().pressKey(TPauseControl::KEY_P);
      Input().releaseKey(TPauseControl::KEY_P);
      run.step();
    }
    EXPECT_FALSE(pauseControl->paused());
    run.step();
    EXPECT_GT(MilliSecs(), stoodAt);
  }
}

// The line under "PAUSED" names the key the player chose for pausing, not P. Its letters are the
// only pure white across that line: the band behind them darkens the wave that stood still.
TEST(PauseControlTest, ThePausedLineNamesThePlayersPauseKey) {
  constexpr int TAB = 9;
  GameRunOptions options;
  options.backend = GraphicsBackend::GL;
  options.settings.controls.key(KeyControl::Pause) = TAB;
  TGameRun run(std::move(options));
  TInputScript script;
  // A script's keys reach the game as the keyboard's do once the player's bindings are applied:
  // Tab arrives as P.
  script.tap(90, KEY_SPACE).tap(200, KEY_SPACE).tap(320, 'P');
  run.setInput(&script);
  run.runUntil(300);
  ASSERT_EQ(run.state(), STATE_PLAY_WAVE1);
  run.runUntil(330);
  ASSERT_TRUE(pauseControl->paused());

  // Which pixels of the line under "PAUSED" are white.
  auto whiteOfTheLine = [] {
    const std::vector<std::uint8_t> p = ReadPixels(0, 330, 800, 30);
    std::vector<bool> white;
    for (std::size_t i = 0; i + 3 < p.size(); i += 4) {
      white.push_back(p[i] == 255 && p[i + 1] == 255 && p[i + 2] == 255);
    }
    return white;
  };
  auto bannerAlone = [&](const std::string& key) {
    ClearScreen();
    DrawPausedBanner(key);
    return whiteOfTheLine();
  };
  const std::vector<bool> shown = whiteOfTheLine();
  ASSERT_GT(std::count(shown.begin(), shown.end(), true), 200) << "no line under PAUSED";
  const std::vector<bool> namingTab = bannerAlone(KeyName(TAB));
  EXPECT_EQ(shown, namingTab) << "the line does not name " << KeyName(TAB);
  EXPECT_NE(namingTab, bannerAlone("P"));
}

}  // namespace
