/*
 * Keeps an object's cached position and heading in step with its physics body, and moves a body
 * that left the playfield to the opposite edge.
 */
#include "objects/GameObject.h"

#include <box2d/b2_body.h>

#include "physics/Angles.h"

void TGameObject::_Update() {
  if (_body) _copyFrom(_body);
}

void TGameObject::_copyFrom(const b2Body* body) {
  const b2Vec2& p = body->GetPosition();
  _x = p.x;
  _y = p.y;
  _angle = body->GetAngle() * RAD_TO_DEG;
}

void TGameObject::_wrap(b2Body* body) {
  const float w = settings.PlayFieldW;
  const float h = settings.PlayFieldH;
  const float angle = _angle * DEG_TO_RAD;
  const b2Vec2 toRight(w, _y), toLeft(-w, _y), toTop(_x, h), toBottom(_x, -h);
  // With PlayFieldW 40, an _x of -41 puts the body at x 40 and keeps the old _y.
  if (_x < -w)
    body->SetTransform(toRight, angle);
  else if (_x > w)
    body->SetTransform(toLeft, angle);
  if (_y < -h)
    body->SetTransform(toTop, angle);
  else if (_y > h)
    body->SetTransform(toBottom, angle);
}
