// The page before a wave. The wave starts after five whole seconds, or earlier with Space for a
// keyboard player or Start (button 0 of a raw joystick) on the pad that plays.
#pragma once

#include "fsm/GameState.h"
#include "objects/Comet.h"
#include "objects/HumanPlayer.h"
#include "platform/loop/Clock.h"
#include "platform/input/Input.h"

template <class Screen>
class TStateWaveIntro : public TGameState {
 public:
  TStateWaveIntro(int id, int next) : TGameState(id), _next(next) {}

  void Enter() override {
    _screen._startTime = MilliSecs();
    // The rock textures of the wave are made while its page shows, where the time they take
    // (a new texture sheet on the first wave) goes unseen, not in the wave's first frame.
    TComet::reserveTextures();
  }
  void Quit() override { flushPresses(); }

  void Update(double) override {
    if (endProgramIfAsked(true)) return;
    showScreen(_screen);
  }

  int CheckTransitions() override {
    // Five whole seconds or more: a frame that stalls across the fifth second (a busy machine, a
    // window being dragged) must not leave the page waiting for a key for good.
    if (secondsSince(_screen._startTime) >= _screen._timeOut) return _next;
    const THumanPlayer& player = ship();
    const int device = player._keyboard ? KEYBOARD : player._joyPort;
    return ActionHit(Action::Start, device) > 0 ? _next : m_type;
  }

  Screen _screen;

 private:
  int _next;  ///< the wave that follows
};
