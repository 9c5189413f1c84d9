// What SDL's disk audio driver wrote: the mix as raw 16-bit little-endian samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// The interleaved samples of a file written by the disk driver; empty when unreadable.
std::vector<std::int16_t> ReadRawAudio(const std::string& path);
