// The game speaks degrees, the engine radians. Every angle and angular velocity crosses the
// body boundary through these two factors.
#pragma once

constexpr float DEG_TO_RAD = 0.0174533f;
constexpr float RAD_TO_DEG = 57.29578f;
