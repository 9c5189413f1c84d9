// The title page: the game's name in two glowing copies that drift, breathe and mirror across
// each other; a legend of the ship, the two pickups and the comets with what they are worth,
// the icons spinning and trailing dust; and how to start a game, by keyboard or joystick. The
// stars turn slowly behind it.
#pragma once

#include "platform/graphics/Graphics.h"
#include "screens/InfoScreen.h"

class TIntroScreen : public TInfoScreen {
 public:
  void updateStarfield() override;
  void renderStuff() override;

  int _timeOut = 5;     ///< seconds after which the title gives way to the credits or the table
  float _scaleX = 0;    ///< phase of the title's sway and breathing along x, degrees
  float _scaleY = 0;    ///< the same along y; it runs a little slower, so the two drift apart
  int _FXlastTime = 0;  ///< MilliSecs() of the last dust around the legend's icons

 private:
  /// What starts a game, as the legend shows it: no joystick, a raw one, a pad of known layout.
  enum class Starter { Keyboard, Joystick, Pad };
  static Starter starter();
  /// The legend and the controls do not move: drawn once, then copied from frame to frame.
  KeptDrawing _legend;

 private:
  void drawTitle(float tx, float ty);
  void drawLegend();
  void drawControls(Starter starter);
  void addDust();
  void drawIcons();
};
