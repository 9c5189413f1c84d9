// The rocks of the playfield. A comet is a spinning body with a random, slightly irregular
// outline made of triangles, and a texture of its own cut from a frame of the rock texture to
// that outline. A comet shot on screen breaks into 3 to 6 splinters, smaller rocks built the same
// way that never break again.
//
// Comets and splinters live only as bodies of the engine world, tagged "comet" or "splinter";
// the tag holds the outline, the triangles and the texture the renderer draws.
#pragma once

class b2Body;

class TComet {
 public:
  /// The bodies of kind "comet" in the engine world; splinters are not counted.
  static int _countComets();

  /// Builds one comet at (x, y) moving at (vx, vy) units per second, with a random spin, outline
  /// and texture frame, and returns its body. Uses the back buffer as scratch space and leaves it
  /// cleared, so it runs only in the update part of a frame; the drawing state is left as found.
  static b2Body* Create(float x, float y, float vx, float vy);

  /// Builds the splinters of a comet that is about to be destroyed: 3 to 6, evenly spaced on a
  /// circle of radius 2 around it, flying outward (faster along y) on top of its velocity. Uses
  /// the back buffer as Create does. They take part in the simulation from the next step on.
  static void makeSplinter(b2Body* parent);

  /// Comets and splinters at once in the busiest play, with room to spare.
  static constexpr int SPARE_TEXTURES = 48;

  /// Makes rock texture frames now, outside play, until `count` of them wait for reuse, so that
  /// the rocks of the wave are made without heap allocations or new textures.
  static void reserveTextures(int count = SPARE_TEXTURES);
};
