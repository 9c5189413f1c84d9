// The credits: a block of text lines that rises up the screen over a fast, circling star field.
// Headings are large, yellowish and glowing, the names under them small and blue, and every line
// sways diagonally as it rises. Once the last line has left the top of the screen the credits
// are done; the credits state then returns to the title.
#pragma once

#include <string>
#include <vector>

#include "screens/InfoScreen.h"

class TCredits : public TInfoScreen {
 public:
  /// Turns the star field and sends it racing in a direction that circles once every 360 frames.
  void updateStarfield() override;
  /// Draws the lines of this frame and moves the block up; sets _done.
  void renderStuff() override;

  /// Builds the lines and their layout and puts the block below the bottom edge, ready to rise.
  /// Called every time the credits are shown.
  void Init();
  /// The widest line, estimated at _TextWidth pixels per character at scale 1.
  float _getLongestString() const;
  /// Draws every visible line and advances the scroll; true once the last line has scrolled out
  /// at the top.
  bool _drawScreen();

  std::vector<std::string> _line;  ///< the text lines, one per entry
  std::vector<float> _size;        ///< scale of each line; above 0.5 it is a heading
  float _xBlock = 0;        ///< pixels from the left screen edge to the text block
  float _yStart = 0;        ///< y of line 0 relative to the screen centre; falls while scrolling
  float _TextWidth = 15.0f;   ///< width of one character at scale 1, for the layout
  float _TextHeight = 30.0f;  ///< line spacing, and the sway's amplitude
  float _speed = 0.05f;       ///< the block rises this far after each line drawn
  int _long = 0;              ///< estimated width of the widest line, pixels
  int _NoLines = 26;
  float _xStar = 0, _yStar = 0, _zStar = 0;  ///< phases of the star drift, degrees
  bool _done = false;  ///< the last line has scrolled above the top of the screen
};
