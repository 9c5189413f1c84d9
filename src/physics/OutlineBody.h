// Builds a comet or splinter: an irregular outline around the body's origin becomes one
// triangular polygon shape per fan triangle, so slightly concave outlines collide correctly.
#pragma once

#include <vector>

#include "physics/TriPoint.h"

class b2Body;
class TUserData;

struct OutlineMaterial {
  float density = 1.0f;
  float friction = 0.3f;
  float restitution = 0.3f;
};

/// Builds the body at (x, y), angle 0, in `physicsWorld`. Appends the outline to the tag's
/// redVertsList and each triangle to its vertsList, and replaces `cometList` with the fan. The
/// caller sets the velocities, the tag's Name, and hands the tag to the body.
b2Body* BuildOutlineBody(const std::vector<triPoint>& outline, TUserData& tag, float x, float y,
                         const OutlineMaterial& material);
