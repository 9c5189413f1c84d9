// What the shield pickup and the weapon pickup share: a box that drifts leftward through the
// playfield for eight seconds, wrapping at the edges, with a sound panned to its position.
#pragma once

#include <string>

#include "objects/GameObject.h"
#include "platform/sound/Sound.h"

class TPickup : public TGameObject {
 public:
  ~TPickup() override = default;
  /// Marks the pickup for removal once its lifetime is over, pans its sound to its x and
  /// brings it back at the opposite edge when it drifts out. Nothing without a body.
  void Update() override;
  /// Builds the body at a random spot with a random leftward drift.
  virtual void Create();
  virtual void _startSound();
  virtual void _endSound();
  /// Pans the sound to the x position: -1 at the left screen edge, 1 at the right.
  virtual void _setPan(float x);

  /// The pickup's body, or null once it was collected or never made.
  virtual b2Body*& pickupBody() = 0;

  double _lifetime = 8000;   ///< milliseconds
  double _createdTime = 0;   ///< set by the playfield when it places the pickup
  bool _killMe = false;      ///< the lifetime is over
  TISoundPtr _sound;

 protected:
  /// Starts the pickup's sound, paused; the body will carry the kind name.
  TPickup(TISoundSource* source, std::string kind);

 private:
  std::string _kind;
};
