/*
 * Keeps the player's remembered settings in force and writes them back. Each frame it reads the
 * five sound keys from whoever sits at the keyboard, applies volume and mute to the sound engine,
 * notices full-screen and window-size changes, and saves once changes have held still long enough.
 * The options screen passes in its choices through choose, setPaused lowers the music while
 * paused, and the destructor writes anything still waiting.
 */
#include "controls/VolumeControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "app/Globals.h"
#include "controls/ControlBindings.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "render/PlayerOverlay.h"

namespace {
// Each step below the top lowers loudness by 2 dB.
constexpr float DB_PER_STEP = 2;
}  // namespace

TVolumeControl::TVolumeControl(PlayerSettings remembered, std::filesystem::path file)
    : _settings(remembered), _file(std::move(file)), _fullScreen(GraphicsFullScreen()) {
  GetWindowedSize(_windowWidth, _windowHeight);
  apply();
}

TVolumeControl::~TVolumeControl() {
  // Saves a pending change or a window size that had not yet settled, since no later update will.
  if (windowResized(true) || _changedAt >= 0) remember();
}

// Example: one step below the top gives below = 1 and 10^(-2/20), about 0.79 of full loudness. The
// top step and anything above it give 1, and step 0 or less is silent.
float TVolumeControl::Loudness(int step) {
  if (step <= 0) return 0;
  const int below = PlayerSettings::VOLUME_STEPS - std::min(step, PlayerSettings::VOLUME_STEPS);
  return std::pow(10.0f, -DB_PER_STEP * static_cast<float>(below) / 20.0f);
}

void TVolumeControl::update() {
  // Every key is asked every frame, so that no hit waits for a later one. The keys are those
  // of whoever sits at the keyboard: during a replay the viewer's, not the recorded player's.
  InputState& keys = LiveInput();
  const int musicDown = keys.keyHit(KEY_MUSIC_DOWN);
  const int musicUp = keys.keyHit(KEY_MUSIC_UP);
  const int effectsDown = keys.keyHit(KEY_EFFECTS_DOWN);
  const int effectsUp = keys.keyHit(KEY_EFFECTS_UP);
  const int mute = keys.keyHit(KEY_MUTE);
  // Set only when the keys are the game's own input, not a replay's, so a replay never reports a
  // taken key. It holds the first of the five hit, in this order.
  _keyTaken = 0;
  if (&keys == &Input()) {
    const int hits[] = {musicDown, musicUp, effectsDown, effectsUp, mute};
    for (int i = 0; i < 5 && _keyTaken == 0; ++i) {
      // This relies on the five key codes being consecutive in the order of hits.
      if (hits[i] > 0) _keyTaken = KEY_MUSIC_DOWN + i;
    }
  }

  bool changed = false;
  auto step = [&](int& volume, int by) {
    if (by == 0) return;
    // Presses in one frame net out: two ups and one down raise the volume one step, while one up
    // and one down leave it unchanged and unmuted.
    volume = std::clamp(volume + by, 0, PlayerSettings::VOLUME_STEPS);
    // A volume key brings the sound back, as it does everywhere else.
    _settings.muted = false;
    changed = true;
  };
  step(_settings.musicVolume, musicUp - musicDown);
  step(_settings.effectsVolume, effectsUp - effectsDown);
  // An odd number of mute hits toggles mute, while an even number cancels out. Either way the
  // indicator shows and a save follows.
  if (mute % 2 == 1) _settings.muted = !_settings.muted;
  changed = changed || mute > 0;
  if (changed) {
    apply();
    _shownAt = Clock().nowMs();
  }

  const bool fullScreen = GraphicsFullScreen();
  // A full-screen change is saved but does not show the indicator, because _shownAt was stamped
  // above.
  if (GraphicsOpen() && fullScreen != _fullScreen) {
    _fullScreen = fullScreen;
    _settings.fullScreen = fullScreen;
    changed = true;
  }
  const std::int64_t now = Clock().nowMs();
  if (changed) _changedAt = now;
  // A window size is taken only once it has held, and is written at once (with any change
  // still waiting).
  const bool resized = windowResized(false);
  // Each change restarts the wait, so a run of presses is written once, SAVE_SETTLE_MS after the
  // last of them.
  if (resized || (_changedAt >= 0 && now - _changedAt >= SAVE_SETTLE_MS)) remember();
}

void TVolumeControl::choose(const PlayerSettings& chosen) {
  // Only the volumes, mute and controls are taken from the choice; the window size and full screen
  // stay as this object tracks them.
  PlayerSettings next = _settings;
  next.musicVolume = chosen.musicVolume;
  next.effectsVolume = chosen.effectsVolume;
  next.muted = chosen.muted;
  next.controls = chosen.controls;
  if (next == _settings) return;
  if (next.controls != _settings.controls) UseBindings(next.controls);
  _settings = next;
  apply();
  _changedAt = Clock().nowMs();
}

bool TVolumeControl::windowResized(bool now) {
  // Once the display has closed (the program ends), the size last seen is the window's last.
  if (GraphicsOpen()) {
    int w = 0, h = 0;
    GetWindowedSize(w, h);
    if (w != _windowWidth || h != _windowHeight) {
      _windowWidth = w;
      _windowHeight = h;
      _resizedAt = Clock().nowMs();
    }
  }
  // With now set, the settle wait is skipped. The result is true only when a settled size differs
  // from the one remembered.
  if (_resizedAt < 0 || (!now && Clock().nowMs() - _resizedAt < WINDOW_SETTLE_MS)) return false;
  _resizedAt = -1;
  if (_windowWidth == _settings.windowWidth && _windowHeight == _settings.windowHeight) {
    return false;
  }
  _settings.windowWidth = _windowWidth;
  _settings.windowHeight = _windowHeight;
  return true;
}

void TVolumeControl::setPaused(bool paused) {
  if (paused == _paused) return;
  _paused = paused;
  apply();
}

bool TVolumeControl::showing() const {
  return _shownAt >= 0 && Clock().nowMs() - _shownAt < SHOW_MS;
}

void TVolumeControl::draw() const {
  if (!showing()) return;
  DrawVolumeIndicator(_settings.musicVolume, _settings.effectsVolume,
                      PlayerSettings::VOLUME_STEPS, _settings.muted);
}

void TVolumeControl::apply() {
  if (!soundEngine) return;
  // Mute multiplies both volumes by zero; pausing lowers the music alone, by PAUSED_MUSIC.
  const float on = _settings.muted ? 0.0f : 1.0f;
  soundEngine->SetMusicVolume(on * Loudness(_settings.musicVolume) *
                              (_paused ? PAUSED_MUSIC : 1.0f));
  soundEngine->SetEffectsVolume(on * Loudness(_settings.effectsVolume));
}

void TVolumeControl::remember() {
  _changedAt = -1;
  // With no file the pending change is dropped all the same. A failed save is reported once, until
  // a later save succeeds.
  if (_file.empty()) return;
  std::string error;
  if (SavePlayerSettings(_file, _settings, error)) {
    _saveFailed = false;
  } else if (!_saveFailed) {
    std::fprintf(stderr, "starwrack: the settings are not remembered: %s\n", error.c_str());
    _saveFailed = true;
  }
}
