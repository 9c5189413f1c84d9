// The store of live particles behind the global `particleList`: particles in creation order, in
// slots that are reused once a particle ends, so that steady play makes and removes thousands
// of particles without touching the heap. A slot never moves, so a particle's address stays
// valid for its life. A walk survives the removal of the particle it is visiting.
#pragma once

#include <deque>

#include "render/Particle.h"

class TParticleList {
 public:
  TParticleList() = default;
  TParticleList(const TParticleList&) = delete;
  TParticleList& operator=(const TParticleList&) = delete;

  /// A fresh default particle appended last.
  TParticle& add();
  /// Takes the particle out of the list; its slot is kept for a later add. The particle must be
  /// in this list.
  void remove(TParticle& particle);
  /// Makes free slots now until there are at least `count` slots in all.
  void reserve(int count);
  /// Removes every particle; the slots are kept.
  void clear();
  int count() const { return _count; }
  bool empty() const { return _count == 0; }

  TParticle* first() const { return _first; }
  TParticle* last() const { return _last; }

  /// Calls visit(particle) for every particle in creation order. visit may remove the particle
  /// it is given and may add particles; those added during the walk are not visited.
  template <class Visit>
  void forEach(Visit&& visit) {
    TParticle* const end = _last;
    for (TParticle* p = _first; p;) {
      TParticle* const next = p == end ? nullptr : p->_next;
      visit(*p);
      p = next;
    }
  }

 private:
  std::deque<TParticle> _slots;  // a deque grows without moving the slots it has
  TParticle* _first = nullptr;
  TParticle* _last = nullptr;
  TParticle* _free = nullptr;  // reusable slots, linked through _next
  int _count = 0;
};
