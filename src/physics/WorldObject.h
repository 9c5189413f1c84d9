// A body built by one of the fixed builders (the walls, the ship's body).
#pragma once

class b2Body;
class TUserData;

class TWorldObject {
 public:
  virtual ~TWorldObject() = default;
  b2Body* _body = nullptr;         ///< the body built by Create; owned by the engine world
  TUserData* UserData = nullptr;   ///< the body's tag; owned by the body
};
