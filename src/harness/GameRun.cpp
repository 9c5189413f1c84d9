/*
 * Builds and tears down a controlled game run. The constructor moves the working folder into a
 * fresh scratch folder, installs the virtual clock and an end handler that only sets a flag,
 * clears leftover input, and starts the game with the seed from the options. Each step feeds the
 * input source the current frame count, runs one turn of the main loop, moves the clock on by
 * FRAME_MS, and then updates the totals. The destructor puts back the global settings the
 * constructor changed and deletes the folder.
 */
#include "harness/GameRun.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "app/GameStateHash.h"
#include "app/Globals.h"
#include "app/Startup.h"
#include "fsm/FSMMachine.h"
#include "harness/InputSource.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "platform/loop/App.h"
#include "platform/input/Input.h"

namespace {

// A folder of its own under the system's temporary folder, so that a run starts from the default
// high-score table and leaves the player's "highscore.bin" alone.
std::filesystem::path MakeScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "starwrack-run-XXXXXX").string();
  // mkdtemp fills in the XXXXXX of the buffer in place, so the returned string names the folder it
  // made; if it cannot make one, the process aborts.
  if (!mkdtemp(pattern.data())) {
    std::fprintf(stderr, "GameRun: no scratch folder: %s\n", std::strerror(errno));
    std::abort();
  }
  return pattern;
}

}  // namespace

TGameRun::TGameRun(GameRunOptions options) {
  _previousFolder = std::filesystem::current_path();
  _folder = MakeScratchFolder();
  // The working folder changes before start-up, so the high-score file is read and written inside
  // the scratch folder.
  std::filesystem::current_path(_folder);

  SetClock(&_clock);
  // Ending the game only sets the flag; from then on step and runUntil do nothing.
  SetEndProgramHandler([this] { _ended = true; });
  SetGraphicsBackend(options.backend);
  // Nothing from an earlier run in this process may reach this one; the window has the focus.
  Input().releaseAll();
  Input().gainFocus();
  FlushKeys();
  FlushJoy(-1);

  StartupOptions startup;
  startup.openGraphics = options.openGraphics;
  startup.fullScreen = false;
  // The seed comes from the options instead of the clock, so two runs with the same input match
  // frame for frame.
  startup.seedFromClock = false;
  startup.seed = options.seed;
  startup.soundEngine = std::move(options.soundEngine);
  startup.settings = options.settings;
  startup.settingsFile = options.settingsFile;
  startup.tableInMemory = std::move(options.tableInMemory);
  if (options.beforeStartUp) options.beforeStartUp();
  StartUp(std::move(startup));
}

TGameRun::~TGameRun() {
  ShutDown();
  SetGraphicsBackend(GraphicsBackend::GL);
  SetEndProgramHandler(nullptr);
  SetClock(nullptr);
  Input().releaseAll();
  Input().gainFocus();
  FlushKeys();
  std::error_code ec;
  // Error codes rather than exceptions keep the destructor from throwing, and the folder is left
  // before it is removed.
  std::filesystem::current_path(_previousFolder, ec);
  std::filesystem::remove_all(_folder, ec);
}

int TGameRun::state() const {
  return stateMachine && stateMachine->m_currentState ? stateMachine->m_currentState->m_type : 0;
}

void TGameRun::step() {
  if (_ended) return;
  feedInput();
  playFrame();
  account();
}

void TGameRun::feedInput() {
  if (_input) _input->feed(_totals.frames);
}

void TGameRun::playFrame() {
  RunFrame();
  // The clock moves after the frame, so the first frame sees time 0 and frame n sees n × 1000/85
  // ms.
  _clock.advance(FRAME_MS);
}

void TGameRun::runUntil(int frames) {
  while (!_ended && _totals.frames < frames) step();
}

void TGameRun::account() {
  ++_totals.frames;
  const int now = state();
  // A state is counted only on the frame it becomes current. For example, state 3 held for 50
  // frames adds 1.
  if (now != _lastState && now >= 0 && now < static_cast<int>(_totals.entered.size())) {
    ++_totals.entered[now];
  }
  _lastState = now;

  if (THumanPlayer* ship = gameField ? gameField->human() : nullptr) {
    // The ship's counts start again at every wave; only their rises are added up.
    if (ship->getKills() > _lastKills) _totals.kills += ship->getKills() - _lastKills;
    if (ship->getDeaths() > _lastDeaths) _totals.deaths += ship->getDeaths() - _lastDeaths;
    _lastKills = ship->getKills();
    _lastDeaths = ship->getDeaths();
  }
  _totals.score = score;
  if (physicsWorld) {
    const std::uint64_t bodies = HashBodies();
    // This frame's hash of the bodies is chained into the running trace; frames without a physics
    // world add nothing.
    _totals.trace = MixHash(_totals.trace, &bodies, sizeof bodies);
  }
}
