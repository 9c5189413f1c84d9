#include "physics/UserData.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

namespace {

// The tags of destroyed bodies, kept for the next bodies: a wave makes and destroys shots,
// comets and splinters all the time, and a tag taken from here costs no heap allocation. Tags
// that still hold the texture frame of a cut-out are kept apart, so that the next comet or
// splinter draws its own outline into it instead of taking a new one.
class SpareTags {
 public:
  SpareTags() {
    _plain.reserve(MAX_PLAIN);
    _textured.reserve(MAX_TEXTURED);
  }

  // A tag with a texture when one is asked for and there is one; a plain tag never takes a
  // texture away from the rocks that need it.
  std::unique_ptr<TUserData> take(bool textured) {
    if (textured && !_textured.empty()) return pop(_textured);
    if (_plain.empty()) reserve(1);
    return pop(_plain);
  }

  void give(std::unique_ptr<TUserData> tag) {
    Reset(*tag);
    auto& spares = tag->_image ? _textured : _plain;
    if (spares.size() < spares.capacity()) spares.push_back(std::move(tag));
  }

  void reserve(std::size_t count) {
    while (_plain.size() < count && _plain.size() < MAX_PLAIN) {
      auto tag = std::make_unique<TUserData>();
      tag->vertsList.reserve(OUTLINE_POINTS);
      tag->redVertsList.reserve(OUTLINE_POINTS);
      _plain.push_back(std::move(tag));
    }
  }

  std::size_t textured() const { return _textured.size(); }

  void clear() {
    _plain.clear();
    _textured.clear();
  }

 private:
  static std::unique_ptr<TUserData> pop(std::vector<std::unique_ptr<TUserData>>& spares) {
    std::unique_ptr<TUserData> tag = std::move(spares.back());
    spares.pop_back();
    return tag;
  }

  static constexpr std::size_t MAX_PLAIN = 256;
  static constexpr std::size_t MAX_TEXTURED = 128;
  // Room for the largest comet's outline and triangles.
  static constexpr std::size_t OUTLINE_POINTS = 16;

  // Back to a fresh tag's state; the strings and lists keep their storage, a texture frame
  // stays with the tag.
  static void Reset(TUserData& tag) {
    tag.Name.clear();
    tag.HitBy.clear();
    tag.Source.clear();
    tag.vertsList.clear();
    tag.redVertsList.clear();
    tag._xDia = 0.0f;
    tag._yDia = 0.0f;
    tag._FXlastTimer = 0;
    if (!tag._image) tag._frame = 0;
  }

  std::vector<std::unique_ptr<TUserData>> _plain;
  std::vector<std::unique_ptr<TUserData>> _textured;
};

// Never destroyed: a world held by a global gives its tags back during the program's exit.
SpareTags& Spares() {
  static SpareTags& spares = *new SpareTags;
  return spares;
}

}  // namespace

std::unique_ptr<TUserData> MakeUserData(const std::string& name) {
  auto tag = Spares().take(false);
  tag->Name = name;
  return tag;
}

std::unique_ptr<TUserData> MakeTexturedUserData(const std::string& name) {
  auto tag = Spares().take(true);
  tag->Name = name;
  return tag;
}

void KeepUserData(std::unique_ptr<TUserData> tag) {
  if (tag) Spares().give(std::move(tag));
}

void ReserveUserData(std::size_t count) { Spares().reserve(count); }

std::size_t SpareTexturedUserData() { return Spares().textured(); }

void FreeSpareUserData() { Spares().clear(); }

TUserData* AttachUserData(b2Body* body, std::unique_ptr<TUserData> tag) {
  ReleaseUserData(body);
  static std::uint64_t attached = 0;
  TUserData* raw = tag.release();
  raw->_serial = ++attached;
  body->GetUserData().pointer = reinterpret_cast<uintptr_t>(raw);
  return raw;
}

TUserData* UserDataOf(const b2Body* body) {
  if (!body) return nullptr;
  return reinterpret_cast<TUserData*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

const std::string& KindOf(const b2Body* body) {
  static const std::string none;
  const TUserData* tag = UserDataOf(body);
  return tag ? tag->Name : none;
}

void ReleaseUserData(b2Body* body) {
  if (TUserData* tag = UserDataOf(body)) Spares().give(std::unique_ptr<TUserData>(tag));
  body->GetUserData().pointer = 0;
}

void DestroyTaggedBody(b2Body* body) {
  ReleaseUserData(body);
  body->GetWorld()->DestroyBody(body);
}
