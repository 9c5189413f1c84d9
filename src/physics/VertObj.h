// One outline vertex of a comet or splinter, as an offset from the body's position in world
// orientation (the world keeps it turned with the body).
#pragma once

#include <box2d/b2_math.h>

class TVertObj {
 public:
  TVertObj() = default;
  explicit TVertObj(b2Vec2 v) : vertice(v) {}
  b2Vec2 vertice{0.0f, 0.0f};
};
