/*
 * Keeps particles in _slots, threading the live ones through _prev/_next in creation order and the
 * free ones through _next alone. add reuses a free slot before growing _slots. remove unlinks a
 * slot and pushes it onto the free list. _count tracks only live particles.
 */
#include "render/ParticleList.h"

TParticle& TParticleList::add() {
  TParticle* p = _free;
  if (p) {
    _free = p->_next;
  } else {
    p = &_slots.emplace_back();
  }
  *p = TParticle{};
  p->_prev = _last;
  p->_next = nullptr;
  if (_last) {
    _last->_next = p;
  } else {
    _first = p;
  }
  _last = p;
  ++_count;
  return *p;
}

void TParticleList::remove(TParticle& particle) {
  TParticle* const p = &particle;
  if (p->_prev) {
    p->_prev->_next = p->_next;
  } else {
    _first = p->_next;
  }
  if (p->_next) {
    p->_next->_prev = p->_prev;
  } else {
    _last = p->_prev;
  }
  // Let go of the image now rather than when the slot is next taken.
  p->_img.reset();
  p->_prev = nullptr;
  p->_next = _free;
  _free = p;
  --_count;
}

void TParticleList::clear() {
  while (_first) remove(*_first);
}

void TParticleList::reserve(int count) {
  while (static_cast<int>(_slots.size()) < count) {
    TParticle* p = &_slots.emplace_back();
    p->_next = _free;
    _free = p;
  }
}
