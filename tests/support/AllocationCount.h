// Counts the heap allocations made through operator new on the calling thread while a count is
// open. A test program that calls these replaces the global operator new for all of its code;
// the sanitizer build keeps operator new to itself, and nothing is counted there.
#pragma once

/// Starts counting this thread's allocations from zero.
void StartCountingAllocations();
/// Stops counting; the allocations made since the start.
long StopCountingAllocations();
