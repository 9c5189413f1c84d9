// The playfield: the ships of the game and the two pickup slots, advanced once per frame of a
// wave. It decides when a shield or weapon pickup appears, notices when one was collected or
// ran out, and hands the bodies of expired pickups to the world's kill list.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "objects/Player.h"
#include "objects/PowerUp.h"
#include "objects/WeaponUp.h"

class b2Body;
class THumanPlayer;

class TGameField {
 public:
  /// Chance per frame that a shield pickup appears while the shield is below 50.
  static constexpr double POWERUP_CHANCE = 0.002;
  /// Chance per frame that a weapon pickup appears while the player has the single shot.
  static constexpr double WEAPONUP_CHANCE = 0.001;

  void setSize(int cornerX, int cornerY, int Width, int Height);
  /// Appends the ship and makes this its playfield; returns it.
  TPlayer* addPlayer(std::unique_ptr<TPlayer> p);
  /// The first ship with that number, or null.
  TPlayer* getPlayerNo(int n) const;
  /// The player's ship: the first ship, taken as the human player; null when there is none.
  THumanPlayer* human() const;

  /// Respawns the player's ship when its time has come, steers it while it is alive, and runs
  /// the pickups (also while it is dead).
  void update();
  /// The pickup rules for the player's ship h: shield pickup first, then weapon pickup.
  void updateSpecial(THumanPlayer& h);

  /// The kill list is destroying body: a pickup that owns it has been collected.
  void pickupCollected(b2Body* body);
  /// The kill list is destroying body: no ship may keep it.
  void forgetBody(b2Body* body);
  /// The wave's engine world is going: the pickups are dropped (their sounds stop) and the ships
  /// let go of their bodies.
  void dropWorldBodies();

  std::vector<std::unique_ptr<TPlayer>> player;
  /// The pickup slots hold their pickup in place: pickups come and go without heap allocations.
  std::optional<TPowerUp> PowerUp;
  std::optional<TWeaponUp> WeaponUp;
  int cornerX = 0;
  int cornerY = 0;
  int Width = 0;
  int Height = 0;
};
