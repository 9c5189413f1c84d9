// What SDL's disk audio driver wrote: the mix as raw 16-bit little-endian samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Samples in one second of the mix: 44100 Hz, stereo.
constexpr std::size_t SECOND = 2 * 44100;

/// How long the mix may take to reach a point: a disk driver far behind the clock is a stalled
/// game.
constexpr int MIX_LIMIT_MS = 40000;

/// The samples the mixer has made so far. The disk driver writes each buffer as it is mixed and
/// falls behind the wall clock on a loaded machine: the capture's length, not the time that
/// passed, says where in the mix the game is.
std::size_t SamplesSoFar(const std::string& capture);

/// The interleaved samples of a file written by the disk driver; empty when unreadable.
std::vector<std::int16_t> ReadRawAudio(const std::string& path);
