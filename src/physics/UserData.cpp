#include "physics/UserData.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

std::unique_ptr<TUserData> MakeUserData(const std::string& name) {
  auto tag = std::make_unique<TUserData>();
  tag->Name = name;
  return tag;
}

TUserData* AttachUserData(b2Body* body, std::unique_ptr<TUserData> tag) {
  ReleaseUserData(body);
  TUserData* raw = tag.release();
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
  delete UserDataOf(body);
  body->GetUserData().pointer = 0;
}

void DestroyTaggedBody(b2Body* body) {
  ReleaseUserData(body);
  body->GetWorld()->DestroyBody(body);
}
