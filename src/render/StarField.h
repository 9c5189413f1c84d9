// The moving background of every screen and of the waves in play: the stars of `starList`,
// projected by depth, tinted and sized by depth, each with a flickering glow. Every draw moves
// the whole field by one drift vector; stars leaving the screen or the depth range come back on
// the other side. Some screens also turn the field about the screen centre, in phases timed by
// the clock: about six seconds one way, about six seconds of rest, then the other way.
//
// There is one field, the global `starField`; its direction, rotation phase and stars carry
// over from one screen to the next.
#pragma once

#include "render/Star.h"

class TStarField {
 public:
  int _time = 0;           ///< MilliSecs() at which the current rotation phase started
  int _timeRot = 5;        ///< a rotation phase ends after more than this many whole seconds
  bool _rotStarted = false;
  bool _rotLocked = false;  ///< a pause between rotation phases runs
  int _lockTime = 5;        ///< a pause ends after more than this many whole seconds
  int _lockStartTime = 0;   ///< MilliSecs() at which the current pause started
  float _angle = 1.0f;      ///< degrees turned per _rotate call; the sense flips after each pause
  float gx = 0;             ///< drift per draw along x, pixels
  float gy = 0;             ///< drift per draw along y, pixels
  float gz = 0;             ///< drift per draw in depth
  float gscale = 0;         ///< kept for the callers; the field does not use it

  /// Appends n random stars to `starList`; the stars already there stay.
  void fill(int n);
  /// Sets the drift that the following draw calls apply.
  void _setDir(float gx, float gy, float gz, float gscale);
  /// Moves, wraps and draws every star of `starList`, in list order: all the cores, then all the
  /// glows. Leaves the drawing state as _Draw does.
  void draw();
  /// Moves, wraps, projects and draws one star, and stores its new position. Leaves blend
  /// MASKBLEND, alpha 1 and the drawing origin as it found it; the colour stays the star's.
  void _Draw(TStar& star);
  /// Moves one star by the drift and wraps it, without drawing it.
  void _move(TStar& star);
  /// Advances the rotation cycle by one call; while a rotation phase runs, turns every star by
  /// _angle degrees about the screen centre.
  void _rotate();
};
