// Counts the heap allocations made through operator new on the calling thread. The program that
// links AllocationCounter.cpp replaces the global operator new for all of its code; the game's
// own work runs on the main thread, so the drivers' and the mixer's threads are not counted.
// Under AddressSanitizer the sanitizer keeps operator new to itself and nothing is counted.
#pragma once

/// False when this build cannot count (the sanitizer build).
bool AllocationsCounted();
/// Allocations made on this thread since it started.
long AllocationsOnThisThread();
