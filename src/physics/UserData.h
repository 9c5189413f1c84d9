// The tag every physics body carries: its kind, the kind that last hit it, who fired it, and the
// drawing data of comets and splinters. The rest of the game knows bodies only by this tag.
//
// A body owns its tag: AttachUserData hands the tag to the body, and the tag is freed when the
// body is destroyed through DestroyTaggedBody or when the engine world is freed.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <box2d/b2_math.h>

#include "physics/VertObj.h"
#include "platform/Image.h"

class b2Body;

class TUserData {
 public:
  std::string Name;    ///< kind: "barrier", "ship", "comet", "splinter", "bullet", "powerUp", "weaponUp"
  std::string HitBy;   ///< comets only: "bullet" or "barrier", the kind that hit it last
  std::string Source;  ///< shots only: who fired; "human" for the player's shots
  TImagePtr _image;    ///< texture of a comet or splinter
  /// The body's triangles in body coordinates, in the order their shapes were made.
  std::vector<std::array<b2Vec2, 3>> vertsList;
  /// The outline as offsets from the body's position, kept turned with the body.
  std::vector<TVertObj> redVertsList;
  float _xDia = 0.0f;   ///< comets: base radius of the outline along x
  float _yDia = 0.0f;   ///< comets: base radius of the outline along y
  int _FXlastTimer = 0;  ///< time of the last particle burst given off by this body
};

/// A new tag of the given kind.
std::unique_ptr<TUserData> MakeUserData(const std::string& name);

/// Gives the tag to the body (replacing and freeing any tag it had); returns the tag.
TUserData* AttachUserData(b2Body* body, std::unique_ptr<TUserData> tag);
/// The body's tag, or null when it has none.
TUserData* UserDataOf(const b2Body* body);
/// The body's kind; empty when it has no tag.
const std::string& KindOf(const b2Body* body);
/// Frees the body's tag and leaves the body without one.
void ReleaseUserData(b2Body* body);
/// Destroys the body in its world and frees its tag.
void DestroyTaggedBody(b2Body* body);
