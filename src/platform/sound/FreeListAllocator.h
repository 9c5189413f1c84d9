// An allocator for small objects that are made and dropped all the time, one at a time, such as
// the handles of playing sounds (through std::allocate_shared): a freed block goes onto a list
// for the next object of the same type instead of back to the heap, so that steady play does not
// touch the heap. The blocks are kept for the life of the program; there are never more of them
// than were alive at once. For objects made and dropped on one thread.
#pragma once

#include <cstddef>
#include <new>

template <class T>
class FreeListAllocator {
 public:
  using value_type = T;

  FreeListAllocator() = default;
  template <class U>
  FreeListAllocator(const FreeListAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{alignof(T)}));
    if (Block* block = FreeBlocks()) {
      FreeBlocks() = block->next;
      return reinterpret_cast<T*>(block);
    }
    return reinterpret_cast<T*>(new Slot);
  }

  void deallocate(T* p, std::size_t n) noexcept {
    if (n != 1) {
      ::operator delete(p, std::align_val_t{alignof(T)});
      return;
    }
    auto* block = reinterpret_cast<Block*>(p);
    block->next = FreeBlocks();
    FreeBlocks() = block;
  }

  template <class U>
  bool operator==(const FreeListAllocator<U>&) const noexcept {
    return true;
  }

 private:
  struct Block {
    Block* next;
  };
  // Big enough and aligned for either a T or the link of the free list.
  union Slot {
    Block block;
    alignas(T) unsigned char bytes[sizeof(T)];
  };

  static Block*& FreeBlocks() {
    static Block* list = nullptr;
    return list;
  }
};
