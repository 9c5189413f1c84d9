// Draws one frame of a wave in play: the star background, every physics body by its kind with
// the particles it gives off (engine trail, dust, the explosion burst, the blinking respawn),
// the particles, and the head-up display with shield bar, gravity compass, texts and lives.
//
// The view is fixed: the world origin is the screen centre, one unit is 10 pixels, world y
// points up. There is one renderer, the global `renderer`; the play states call drawField once
// per step after the physics step. Drawing is part of the step: the particles it gives off, the
// blink and trail timers and the random numbers it takes move on once a step, and the step's
// frame is kept as a picture. The display shows that picture at each of its refreshes, each
// body, star, particle and the compass needle marked (BeginMotion) so that it is placed between
// its last two steps; showing it changes nothing of the game.
#pragma once

#include <string>

#include "render/Compass.h"

class TGameField;
class THumanPlayer;
class TUserData;
class b2Body;

class TRenderer {
 public:
  /// Milliseconds that must pass (strictly more) between two puffs of the engine trail, between
  /// two puffs of dust of one body, and between two blink toggles.
  static constexpr int TRAIL_INTERVAL = 100;
  static constexpr int DUST_INTERVAL = 50;
  static constexpr int BLINK_INTERVAL = 500;
  static constexpr int EXPLOSION_SPARKS = 100;

  /// Draws the frame. With a non-zero countDown the HUD shows "Time: " and displayTime,
  /// otherwise "Hits: " and hits. Moves the particles one step.
  void drawField(int countDown, int displayTime, int hits);

  /// The playfield whose first player is the ship drawn; start-up sets it. Not owned.
  TGameField* _gameField = nullptr;
  TCompass Compass;
  /// Set once the explosion burst of the current death has been emitted; cleared whenever the
  /// ship is drawn again, so that every explosion bursts exactly once.
  bool _FXexplosion = false;

 private:
  void drawShip(THumanPlayer& human, float sx, float sy, float angle, int now);
  void drawHud(THumanPlayer* human, int countDown, int displayTime, int hits);

  std::string _countText;  // the particle count, kept to reuse its storage
};
