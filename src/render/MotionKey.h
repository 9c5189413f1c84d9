// The names by which a drawn picture knows what moves from one step's picture to the next (see
// BeginMotion): the kind of thing in the top byte, its own number below.
#pragma once

#include <cstdint>

enum class MotionKind : std::uint64_t { Star = 1, Body = 2, Particle = 3, Compass = 4 };

constexpr std::uint64_t MotionKey(MotionKind kind, std::uint64_t number) {
  return (static_cast<std::uint64_t>(kind) << 56) | (number & ((std::uint64_t{1} << 56) - 1));
}
