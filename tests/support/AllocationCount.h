// Counts the heap allocations made on the calling thread while a count is open: every form the
// game's frame can reach, operator new (plain, array, aligned) as well as the C allocator
// (malloc, calloc, realloc, aligned_alloc, posix_memalign, memalign) and so the physics
// engine's b2Alloc, which calls malloc. Other threads (the audio mixer's, the GL driver's) are
// not counted, nor two kinds of blocks that the game cannot avoid: the GL driver's own, which
// depend on the driver, and the record of a channel's panning that the audio mixer makes each
// time a panned sound starts and frees when it ends.
// A test program that calls these takes over the C allocator's entry points for all of its code
// and forwards them to the C library. The sanitizer build keeps the allocator to itself, and
// nothing is counted there.
#pragma once

/// Starts counting this thread's allocations from zero.
void StartCountingAllocations();
/// Stops counting; the allocations made since the start.
long StopCountingAllocations();
