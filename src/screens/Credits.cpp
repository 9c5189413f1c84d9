/*
 * Shows scrolling credits over a star field: Init builds one text line and one scale per slot from
 * the table below, measures the widest line and places the block, and each renderStuff call draws
 * every line and moves the block, setting _done once the last line has left the screen. Init must
 * run before rendering, since _drawScreen reads _line, _size, _long, _xBlock and _yStart.
 */
#include "screens/Credits.h"

#include <algorithm>
#include <cmath>

#include "app/Globals.h"
#include "base/DegreeMath.h"
#include "render/StarField.h"
#include "render/VectorText.h"

namespace {

// One credit: the slot it fills, its text, and its scale against the base text size.
struct CreditLine {
  int index;
  const char* text;
  float scale;
};

// The lines that are not empty, and the empty ones whose scale differs from 1 (an empty line
// still takes its place in the spacing). Every credit names what this build really uses.
constexpr CreditLine CREDIT_LINES[] = {
    {0, "Credits", 1.5f},
    {3, "Aural Stimulator", 1},
    {4, "Lumenfold - Paddlor (Too Much Noise Remix)", 0.5f},
    {7, "Optical Excitement", 1},
    {8, "Lumenfold", 0.5f},
    {10, "Physical Supervisor", 1},
    {11, "Box2D physics engine - box2d.org", 0.5f},
    {12, "Version 2.4.1 (c) by Erin Catto", 0.5f},
    {13, "", 0.5f},
    {15, "Audio Drivers", 1},
    {16, "SDL2_mixer (c) by Sam Lantinga", 0.5f},
    {17, "MP3 decoding by mpg123", 0.5f},
    {18, "", 0.5f},
    {19, "", 0.5f},
    {20, "Visit the STARWRACK project page", 0.8f},
    {21, "", 0.5f},
    {22, "", 0.5f},
    {23, "Universal Input", 1},
    {24, "", 0.5f},
    {25, "QXV blue in the sky", 0.5f},
};

}  // namespace

void TCredits::Init() {
  // Slots the table leaves out stay empty at scale 1, so they still take a line of spacing.
  _line.assign(static_cast<std::size_t>(_NoLines), std::string());
  _size.assign(static_cast<std::size_t>(_NoLines), 1.0f);
  for (const CreditLine& line : CREDIT_LINES) {
    // Table entries past _NoLines are dropped rather than written out of range.
    if (line.index >= _NoLines) continue;
    _line[static_cast<std::size_t>(line.index)] = line.text;
    _size[static_cast<std::size_t>(line.index)] = line.scale;
  }
  // When _NoLines exceeds 20, the widest is the project page line: 32 characters at 0.8, i.e. 25.6
  // character widths.
  _long = static_cast<int>(_getLongestString());
  _xBlock = static_cast<float>((SCREEN_WIDTH - _long) / 2);
  _yStart = static_cast<float>(HALF_H);
}

float TCredits::_getLongestString() const {
  float longest = 0;
  for (std::size_t i = 0; i < _line.size() && i < _size.size(); ++i) {
    longest = std::max(longest, static_cast<float>(_line[i].size()) * _size[i] * _TextWidth);
  }
  return longest;
}

void TCredits::updateStarfield() {
  starField->_rotate();
  // Each angle advances one degree per call and wraps at 360, so the star field's direction sways
  // slowly.
  _xStar = std::fmod(_xStar + 1, 360.0f);
  _yStar = std::fmod(_yStar + 1, 360.0f);
  _zStar = std::fmod(_zStar + 1, 360.0f);
  starField->_setDir(static_cast<float>(10 * Cos(_xStar)), static_cast<float>(10 * Sin(_yStar)),
                     static_cast<float>(0.01 * Sin(_zStar)), 1);
  starField->draw();
}

void TCredits::renderStuff() { _done = _drawScreen(); }

bool TCredits::_drawScreen() {
  const int count = std::min({_NoLines, static_cast<int>(_line.size()),
                              static_cast<int>(_size.size())});
  for (int i = 0; i < count; ++i) {
    const std::string& text = _line[static_cast<std::size_t>(i)];
    const float size = _size[static_cast<std::size_t>(i)];
    // Each line is centred in the block, so its estimated centre is the screen's.
    const float w = static_cast<float>(text.size()) * size * _TextWidth;
    const float lx = static_cast<float>(-HALF_W) + _xBlock + (static_cast<float>(_long) - w) / 2;
    const float ly = _yStart + static_cast<float>(i) * _TextHeight;
    // The sway takes the line's height on screen as an angle in degrees.
    const float sway = _TextHeight * static_cast<float>(Sin(ly));
    const float x = lx + sway;
    const float y = ly + sway;
    // Lines within one text height beyond either edge are drawn; the others are only placed.
    const bool visible = ly > -HALF_H - _TextHeight && ly < HALF_H + _TextHeight;

    // Lines above half scale get a glow: a second, wider pass at a random alpha of 0.1 to 0.4.
    if (size > 0.5f) {
      SetColor(220, 220, 100);
      SetBlend(LIGHTBLEND);
      SetAlpha(0.9f);
      if (visible) DrawVectorText(text, x, y, size, size);
      SetAlpha(static_cast<float>(Rnd(0.1, 0.4)));
      SetLineWidth(5);
      if (visible) DrawVectorText(text, x, y, size, size);
      // Resets the blend, alpha and width so the next line starts from the plain settings.
      SetAlpha(1);
      SetBlend(MASKBLEND);
      SetLineWidth(1);
    } else {
      SetColor(0, 0, 250);
      if (visible) DrawVectorText(text, x, y, size, size);
    }

    // This runs once per line, so later lines in the same frame see a smaller _yStart and the
    // block moves count times _speed per frame.
    _yStart -= _speed;
    // Uses ly from before the move: done once the last line is below the bottom edge.
    if (i == count - 1 && ly < -HALF_H) return true;
  }
  return false;
}
