#include "objects/Comet.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "app/Globals.h"
#include "physics/Angles.h"
#include "physics/OutlineBody.h"
#include "physics/Settings.h"
#include "physics/UserData.h"
#include "base/DegreeMath.h"
#include "platform/graphics/Graphics.h"
#include "base/Random.h"

namespace {

constexpr int TEXTURE_SIZE = 128;  // one frame of the rock texture, and of every cut-out
// Cut-outs share sheets of this many frames, so that the rocks of a frame go to GL as one draw.
constexpr int SHEET_FRAMES = 64;
constexpr float SPLINTER_TEXTURE_SCALE = 0.5f;

constexpr OutlineMaterial COMET_MATERIAL{1.0f, 0.3f, 0.3f};
constexpr OutlineMaterial SPLINTER_MATERIAL{1.0f, 0.5f, 0.1f};

float RandomSpin() { return static_cast<float>(RndFloat() * 1000.0 - 500.0); }

// Frames 2 and 3 of the rock texture are left to splinters: a comet that draws one wears frame 1.
int CometFrame() {
  const int drawn = Rand(0, 6);
  return drawn == 2 || drawn == 3 ? 1 : drawn;
}

// Gives the tag a frame of its own on the sheet being filled, starting a sheet when there is
// none or it is full. The tags own the sheets: once the last tag of a sheet is gone, so is the
// sheet.
void GiveSheetFrame(TUserData& tag) {
  static std::weak_ptr<TImage> filling;
  static int nextFrame = 0;
  TImagePtr sheet = filling.lock();
  if (!sheet || nextFrame == SHEET_FRAMES) {
    sheet = CreateImage(TEXTURE_SIZE, TEXTURE_SIZE, SHEET_FRAMES, 9);
    filling = sheet;
    nextFrame = 0;
  }
  tag._image = std::move(sheet);
  tag._frame = nextFrame++;
}

// Gives the body's tag its texture: the outline, white, with one frame of the rock texture
// multiplied in, painted into the tag's 128 x 128 frame of a sheet with transparent
// surroundings. All of it stays on the GPU and takes one draw, never passing through the back
// buffer; the frame of an earlier cut-out that the tag brings is painted over.
void CutOutTexture(TUserData& tag, int frame, float textureScale) {
  if (!tag._image) GiveSheetFrame(tag);
  // Kept from cut-out to cut-out, so that making a rock does not touch the heap.
  static std::vector<float> xy;
  xy.clear();
  for (const TVertObj& v : tag.redVertsList) {
    xy.push_back(v.vertice.x * PIXELS_PER_UNIT_X);
    xy.push_back(-v.vertice.y * PIXELS_PER_UNIT_Y);
  }
  FillPolyIntoImage(tag._image.get(), tag._frame, xy.data(), static_cast<int>(xy.size() / 2),
                    imgCometTexture.get(), frame, textureScale);
}

// The outline of a rock: n points at whole-degree steps of 360 div n, point i on the ellipse of
// radii (rx, ry) at step × i degrees, pushed out or in by its own jitter. With n not dividing
// 360 the closing edge spans a wider angle than the others. The outline lives in one buffer
// that each rock overwrites.
const std::vector<triPoint>& RockOutline(int n, float rx, float ry, double jitterBase,
                                         double jitterRange, float scale) {
  static std::vector<triPoint> outline;
  outline.clear();
  const int step = 360 / n;
  for (int i = 0; i < n; ++i) {
    const double r = jitterBase + RndFloat() / jitterRange;
    const int angle = step * i;
    outline.push_back(triPoint::Create(static_cast<float>(rx * Cos(angle) * r * scale),
                                       static_cast<float>(ry * Sin(angle) * r * scale)));
  }
  return outline;
}

}  // namespace

int TComet::_countComets() {
  if (!physicsWorld) return 0;
  int count = 0;
  for (const b2Body* b = physicsWorld->GetBodyList(); b; b = b->GetNext())
    if (KindOf(b) == "comet") ++count;
  return count;
}

b2Body* TComet::Create(float x, float y, float vx, float vy) {
  auto tag = MakeTexturedUserData("comet");
  const float cometSize = settings ? settings->cometSize : TSettings{}.cometSize;
  const float spin = RandomSpin();
  const float a = static_cast<float>(RndFloat()) + cometSize;
  const float b = static_cast<float>(RndFloat()) + cometSize;
  tag->_xDia = a;
  tag->_yDia = b;

  const int n = Rand(8, 16);
  const std::vector<triPoint>& outline = RockOutline(n, a, b, 0.9, 2.0, 1.0f);
  b2Body* body = BuildOutlineBody(outline, *tag, x, y, COMET_MATERIAL);
  body->SetLinearVelocity(b2Vec2(vx, vy));
  body->SetAngularVelocity(spin * DEG_TO_RAD);

  TUserData* attached = AttachUserData(body, std::move(tag));
  CutOutTexture(*attached, CometFrame(), 1.0f);
  return body;
}

void TComet::makeSplinter(b2Body* parent) {
  if (!parent) return;
  const b2Vec2 centre = parent->GetPosition();
  const b2Vec2 velocity = parent->GetLinearVelocity();
  const int count = Rand(3, 6);
  for (int k = 1; k <= count; ++k) {
    // Whole degrees first: the last splinter sits at 360.
    const int ang = 360 / count * k;
    auto tag = MakeTexturedUserData("splinter");
    const b2Vec2 at(centre.x + static_cast<float>(2.0 * Sin(ang)),
                    centre.y + static_cast<float>(2.0 * Cos(ang)));

    const float spin = RandomSpin();
    const float sx = static_cast<float>(RndFloat() * 0.5 + 1.0);
    const float sy = static_cast<float>(RndFloat() * 0.5 + 1.0);
    const int n = Rand(5, 8);
    const float s = static_cast<float>(RndFloat() * 0.5 + 0.5);
    const std::vector<triPoint>& outline = RockOutline(n, sx, sy, 0.9, 5.0, s);

    b2Body* body = BuildOutlineBody(outline, *tag, at.x, at.y, SPLINTER_MATERIAL);
    body->SetLinearVelocity(velocity + b2Vec2(static_cast<float>(5.0 * Sin(ang)),
                                              static_cast<float>(10.0 * Cos(ang))));
    body->SetAngularVelocity(spin * DEG_TO_RAD);

    TUserData* attached = AttachUserData(body, std::move(tag));
    CutOutTexture(*attached, Rand(0, 6), SPLINTER_TEXTURE_SCALE);
  }
}

void TComet::reserveTextures(int count) {
  for (auto have = static_cast<int>(SpareTexturedUserData()); have < count; ++have) {
    auto tag = MakeUserData("");
    GiveSheetFrame(*tag);
    if (!tag->_image) return;
    KeepUserData(std::move(tag));
  }
}
