// The game's frame: 800x600 pixels, drawn 85 times a second, and how physics lengths map onto
// its pixels. Constants every room of the game shares; they belong to no one of them.
#pragma once

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
/// Half the frame each way: drawing puts the origin at the frame's centre.
constexpr int HALF_W = SCREEN_WIDTH / 2;
constexpr int HALF_H = SCREEN_HEIGHT / 2;
constexpr int SCREEN_HZ = 85;

// Physics lengths are units of 10 screen pixels; the world origin is the screen centre and
// physics y points up.
constexpr float PIXELS_PER_UNIT_X = 10.0f;
constexpr float PIXELS_PER_UNIT_Y = 10.0f;
