// The tag every physics body carries: its kind, the kind that last hit it, who fired it, and the
// drawing data of comets and splinters. The rest of the game knows bodies only by this tag.
//
// A body owns its tag: AttachUserData hands the tag to the body, and the tag is given back when the
// body is destroyed through DestroyTaggedBody or when the engine world is freed. Tags given back
// are kept for the next bodies (with the texture of a comet or splinter), so that play makes and
// destroys bodies without heap allocations.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <box2d/b2_math.h>

#include "physics/VertObj.h"
#include "platform/graphics/Image.h"

class b2Body;

class TUserData {
 public:
  std::string Name;    ///< kind: "barrier", "ship", "comet", "splinter", "bullet", "powerUp", "weaponUp"
  std::string HitBy;   ///< comets only: "bullet" or "barrier", the kind that hit it last
  std::string Source;  ///< shots only: who fired; "human" for the player's shots
  TImagePtr _image;    ///< texture of a comet or splinter: a sheet that many rocks share
  int _frame = 0;      ///< the frame of _image that shows this rock
  /// The body's triangles in body coordinates, in the order their shapes were made.
  std::vector<std::array<b2Vec2, 3>> vertsList;
  /// The outline as offsets from the body's position, kept turned with the body.
  std::vector<TVertObj> redVertsList;
  float _xDia = 0.0f;   ///< comets: base radius of the outline along x
  float _yDia = 0.0f;   ///< comets: base radius of the outline along y
  int _FXlastTimer = 0;  ///< time of the last particle burst given off by this body
  /// Names the body from one drawn picture to the next: new at every attach, so that a tag
  /// reused by a new body is not taken for the body it had before.
  std::uint64_t _serial = 0;
};

/// A fresh tag of the given kind: all else empty, and no texture.
std::unique_ptr<TUserData> MakeUserData(const std::string& name);
/// The same for a comet or splinter, except that the tag may bring the texture frame of an
/// earlier cut-out (_image and _frame) for the new cut-out to be drawn into.
std::unique_ptr<TUserData> MakeTexturedUserData(const std::string& name);
/// Gives a tag that no body holds back for reuse.
void KeepUserData(std::unique_ptr<TUserData> tag);
/// Makes plain tags for reuse now until `count` wait (up to a bound), so that play later takes
/// them without heap allocations.
void ReserveUserData(std::size_t count);
/// The number of tags waiting for reuse that bring a texture.
std::size_t SpareTexturedUserData();
/// Frees the tags kept for reuse, and their textures (before the display closes).
void FreeSpareUserData();

/// Gives the tag to the body (replacing and freeing any tag it had); returns the tag.
TUserData* AttachUserData(b2Body* body, std::unique_ptr<TUserData> tag);
/// The body's tag, or null when it has none.
TUserData* UserDataOf(const b2Body* body);
/// The body's kind; empty when it has no tag.
const std::string& KindOf(const b2Body* body);
/// Takes the body's tag back and leaves the body without one.
void ReleaseUserData(b2Body* body);
/// Destroys the body in its world and takes its tag back.
void DestroyTaggedBody(b2Body* body);
