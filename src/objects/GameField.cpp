/*
 * Runs the playfield each frame. update walks the ships, respawns a dead human ship once
 * TIME_RESPAWN ms have passed since its death, steers a live one, and then runs both pickup slots
 * through UpdateSlot. The kill-list callbacks pickupCollected and forgetBody null out pointers to
 * bodies being destroyed, and UpdateSlot and the ships later see those nulls as collected or gone.
 */
#include "objects/GameField.h"

#include <utility>

#include "app/Globals.h"
#include "objects/HumanPlayer.h"
#include "physics/World.h"
#include "platform/loop/Clock.h"
#include "base/Random.h"

namespace {

// One pickup slot through its frame: a collected pickup leaves, a new one may appear when
// `allowed`, the pickup drifts, and one whose lifetime is over goes to the kill list.
template <class Pickup>
void UpdateSlot(std::optional<Pickup>& slot, bool allowed, double chance) {
  // A null body means pickupCollected cleared it when the kill list destroyed it: the pickup was
  // taken.
  if (slot && !slot->pickupBody()) {
    slot->_endSound();
    slot.reset();
  }
  // For example, with chance 0.002 a free shield slot fills after about 500 frames on average.
  if (!slot && allowed && RndFloat() < chance) {
    slot.emplace();
    slot->_createdTime = MilliSecs();
    slot->Create();
    slot->_startSound();
  }
  if (slot) slot->Update();
  if (slot && slot->_killMe) {
    // The expired body is handed to the world's kill list rather than destroyed here.
    if (world && slot->pickupBody()) world->bodyList.push_back(slot->pickupBody());
    slot->_endSound();
    slot.reset();
  }
}

}  // namespace

void TGameField::setSize(int x, int y, int w, int h) {
  cornerX = x;
  cornerY = y;
  Width = w;
  Height = h;
}

TPlayer* TGameField::addPlayer(std::unique_ptr<TPlayer> p) {
  p->_field = this;
  player.push_back(std::move(p));
  return player.back().get();
}

TPlayer* TGameField::getPlayerNo(int n) const {
  for (const auto& p : player)
    if (p->_playerNo == n) return p.get();
  return nullptr;
}

THumanPlayer* TGameField::human() const {
  return player.empty() ? nullptr : dynamic_cast<THumanPlayer*>(player.front().get());
}

void TGameField::update() {
  for (const auto& p : player) {
    auto* h = dynamic_cast<THumanPlayer*>(p.get());
    if (!h || h->_type != "human") continue;
    // The ship respawns only when strictly more than TIME_RESPAWN ms have passed since _deadtime.
    if (h->isDead() && h->_deadtime + THumanPlayer::TIME_RESPAWN < MilliSecs()) h->_respawn();
    if (!h->isDead()) {
      h->_unlock();
      h->Update();
      h->_Update();
      h->_lock();
    }
    updateSpecial(*h);
  }
}

void TGameField::updateSpecial(THumanPlayer& h) {
  UpdateSlot(PowerUp, h.Shield.percentage < 50, POWERUP_CHANCE);
  // While the player has the triple shot the weapon slot is left alone altogether.
  if (h._weapon == 0) UpdateSlot(WeaponUp, true, WEAPONUP_CHANCE);
}

void TGameField::pickupCollected(b2Body* body) {
  if (PowerUp && PowerUp->m_PowerUp == body) PowerUp->m_PowerUp = nullptr;
  if (WeaponUp && WeaponUp->m_WeaponUp == body) WeaponUp->m_WeaponUp = nullptr;
}

void TGameField::forgetBody(b2Body* body) {
  for (const auto& p : player)
    if (p->_body == body) p->_body = nullptr;
}

void TGameField::dropWorldBodies() {
  if (PowerUp) PowerUp->_endSound();
  if (WeaponUp) WeaponUp->_endSound();
  PowerUp.reset();
  WeaponUp.reset();
  // Pickup bodies go with their slots above.
  for (const auto& p : player) p->_body = nullptr;
}
