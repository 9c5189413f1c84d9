// A wave in play. Entering it makes a fresh physics world with the ship's new body; every frame
// runs the wave's clocks, the playfield, one physics step and the drawing, in that order. The
// wave ends on its clock (waves 1 and 3) or its kill target (wave 2), or with the last life.
#pragma once

#include <memory>

#include "app/Globals.h"
#include "fsm/GameState.h"
#include "fsm/StateIds.h"
#include "objects/Comet.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "physics/UserData.h"
#include "physics/World.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "render/ParticleList.h"
#include "render/Renderer.h"

template <class Wave>
class TStatePlayWave : public TGameState {
 public:
  /// Shots, pickups, walls and the ship at once, with room to spare.
  static constexpr std::size_t SPARE_TAGS = 32;

  TStatePlayWave(int id, int next) : TGameState(id), _next(next) {}

  void Enter() override {
    _level._startTime = MilliSecs();
    // The clock and the kill count start full, so that the wave is never seen as over before
    // its first frame has run.
    _level.updateTime();
    _level.Updatehits();
    world = std::make_unique<TWorld>();
    world->Init(-50, -40, 50, 40, 0, 0);
    // Tags and rock textures for the busiest moments of play, made now rather than during it.
    // The wave's intro has made the textures already, unless the wave was entered without one.
    TComet::reserveTextures();
    ReserveUserData(SPARE_TAGS);
  }

  void Quit() override {
    flushPresses();
    cleanUpWave();
  }

  void Update(double) override {
    if (endProgramIfAsked(true)) return;
    ClearScreen();
    _level.Update();
    gameField->update();
    world->DoStep();
    renderer->drawField(_level._countDown ? 1 : 0, _level._displayTime, _level._hits);
    FlipScreen(-1);
  }

  int CheckTransitions() override {
    const THumanPlayer& player = ship();
    if (player._lives == 0) return STATE_GAMEOVER;
    if (!_level._countDown) return player._kills >= _level._hitsOut ? _next : m_type;
    return _level._displayTime <= 0 ? _next : m_type;
  }

  Wave _level;

 protected:
  /// Leaves no physics world, no particles and nothing in the world's map or kill list behind.
  static void cleanUpWave() {
    if (world) world->Free();
    particleList.clear();
  }

 private:
  int _next;  ///< the state that follows a won wave
};
