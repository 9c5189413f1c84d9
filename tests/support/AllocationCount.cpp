#include "support/AllocationCount.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;

#if !defined(__SANITIZE_ADDRESS__)

// The frames looked at above an allocation: enough to pass the C and C++ libraries' own.
constexpr int FRAMES_SEEN = 10;

bool InTheGLDriver(std::string_view file) {
  const std::string_view name = file.substr(file.rfind('/') + 1);
  for (std::string_view driver :
       {"_dri.so", "libgallium", "libLLVM", "libGLX", "libEGL", "libGL.", "libglapi"}) {
    if (name.find(driver) != std::string_view::npos) return true;
  }
  return false;
}

bool LeftOut() {
  void* frames[FRAMES_SEEN];
  const int n = backtrace(frames, FRAMES_SEEN);
  for (int i = 0; i < n; ++i) {
    Dl_info info;
    if (dladdr(frames[i], &info) == 0) continue;
    if (info.dli_fname && InTheGLDriver(info.dli_fname)) return true;
    if (info.dli_sname && std::string_view(info.dli_sname) == "Mix_SetPanning") return true;
  }
  return false;
}

void CountOne() {
  if (!counting) return;
  counting = false;  // what the look at the stack allocates is not the game's
  const bool leftOut = LeftOut();
  counting = true;
  if (!leftOut) ++allocations;
}

#endif
}  // namespace

namespace {

#if !defined(__SANITIZE_ADDRESS__)
// Keeps the compiler from dropping an allocation whose block is never used.
void KeepBlock(void* block) { asm volatile("" : : "g"(block) : "memory"); }
#endif

}  // namespace

void StartCountingAllocations() {
#if !defined(__SANITIZE_ADDRESS__)
  // The first look at the stack loads the unwinder.
  void* frame[1];
  backtrace(frame, 1);
  // A count of zero shows nothing unless the count sees allocations at all: one malloc and one
  // new, made here, must both be counted first.
  allocations = 0;
  counting = true;
  void* block = std::malloc(16);
  KeepBlock(block);
  std::free(block);
  int* number = new int(7);
  KeepBlock(number);
  delete number;
  const long control = allocations;
  counting = false;
  // Said once in a test, however many counts it opens.
  static thread_local const ::testing::TestInfo* toldIn = nullptr;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (control != 2 && test != toldIn) {
    ADD_FAILURE() << "the allocation count saw " << control
                  << " of a malloc and a new made to test it";
    toldIn = test;
  }
#endif
  allocations = 0;
  counting = true;
}

long StopCountingAllocations() {
  counting = false;
  return allocations;
}

#if !defined(__SANITIZE_ADDRESS__)

// The C library's entry points, forwarded to its own allocator. The C++ library's operator new
// in all its forms calls malloc or aligned_alloc.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) noexcept {
  CountOne();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  CountOne();
  return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept {
  CountOne();
  return __libc_realloc(block, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  CountOne();
  return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  CountOne();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept {
  CountOne();
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *block = p;
  return 0;
}
}  // extern "C"

#endif
