// A wave in play: its clock or kill target, how many comets it keeps in the field and how that
// number grows, the periodic shield refill, gravity and the drift of the star background. The
// play state of each wave owns one wave object for the life of the program, sets _startTime when
// the wave begins and calls Update once per frame, before the playfield and the physics step.
//
// TLevel holds what the three waves share; TWavePlay1, TWavePlay2 and TWavePlay3 set their
// parameters and bring their own gravity and star drift.
#pragma once

#include <memory>

#include <box2d/b2_math.h>

#include "waves/Randomizer.h"

class THumanPlayer;

class TLevel {
 public:
  /// Milliseconds between two shield refills.
  static constexpr int REFILL_INTERVAL = 50000;

  virtual ~TLevel() = default;

  /// The frame update: the clock or the hit count, the shield refill (never in the frame in which
  /// the clock runs out), the star drift, the comet target, gravity when it floats, then the
  /// comet top-up.
  virtual void Update();
  virtual void updateObjects();
  /// Waves 1 and 3 set gravity to (x, y); wave 2 applies its own rule and ignores both.
  virtual void _setGrav(float x, float y) = 0;
  virtual void updateStarField() = 0;
  /// Creates as many comets as are missing to reach _maxComets; splinters do not count.
  virtual void updateComets();
  /// Every 50 seconds of the wave the ship's shield is filled up again, with its sound.
  virtual void _goodies();
  /// _displayTime = the whole seconds left of _timeout.
  virtual void updateTime();
  /// _hits = the kills still needed to reach _hitsOut.
  virtual void Updatehits();

  int _hits = 0;         ///< kills still needed (hit-target wave), shown as "Hits: "
  int _startTime = 0;    ///< MilliSecs() when the wave began; set by the play state
  int _lastTime = 0;     ///< MilliSecs() of the last shield refill
  int _displayTime = 0;  ///< whole seconds left (time-limit wave), shown as "Time: "
  /// The gravity last applied; it stays with the wave object from one play to the next.
  b2Vec2 _grav{0.0f, 0.0f};
  float sx = 0;  ///< star drift along x chosen by the gravity rule, pixels per frame
  float sy = 0;  ///< star drift along y, pixels per frame, y down

  std::unique_ptr<TRandomizer> _randomizer;  ///< start values of new comets
  bool _floatingGrav = false;  ///< gravity is recomputed every frame
  int _maxComets = 20;         ///< comets the wave keeps in the field; recomputed every frame
  int _startComets = 10;       ///< comets at the start; one more every 10 seconds
  int _cometCap = 0;           ///< the most comets the wave ever keeps; 0 for no cap
  bool _countDown = true;      ///< the wave ends on its clock; otherwise on its kill target
  int _timeout = 0;            ///< the clock in seconds (time-limit waves)
  int _hitsOut = 0;            ///< the kill target (hit-target wave)

 protected:
  /// The player's ship, or null when the playfield has none.
  static THumanPlayer* ship();
};
