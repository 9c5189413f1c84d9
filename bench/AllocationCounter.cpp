/*
 * Replaces the global operator new and delete so each allocation on a thread increments that
 * thread's own counter, which AllocationsOnThisThread reads. Under AddressSanitizer the
 * replacements are left out and the count stays zero.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)

bool AllocationsCounted() { return false; }
long AllocationsOnThisThread() { return 0; }

#else

namespace {
thread_local long allocations = 0;
}  // namespace

bool AllocationsCounted() { return true; }
long AllocationsOnThisThread() { return allocations; }

void* operator new(std::size_t size) {
  ++allocations;
  // A zero-byte request asks malloc for one byte, so each call returns a distinct non-null pointer
  // or throws.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* operator new(std::size_t size, std::align_val_t align) {
  ++allocations;
  const auto alignment = static_cast<std::size_t>(align);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  if (void* p = std::aligned_alloc(alignment, rounded ? rounded : alignment)) return p;
  throw std::bad_alloc();
}

// Every delete form calls free, which releases memory from both malloc and aligned_alloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#endif
