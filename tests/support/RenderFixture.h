// Render tests draw with the real GL code into the 800x600 frame and read pixels back. The
// display opens once per test program (under SDL_VIDEODRIVER=offscreen no screen is needed);
// each test starts from a black frame and the default drawing state, on a virtual clock so
// that FlipScreen never waits.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/loop/Clock.h"

using Rgb = std::array<int, 3>;

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  /// The colour of one pixel of the frame, (0, 0) at the top-left.
  static Rgb PixelAt(int x, int y);

  static VirtualClock clock;
};

/// The drawing state each render test starts from: white, opaque, MASKBLEND, not turned or
/// scaled, the origin at the frame's top-left, lines one pixel wide.
void DefaultDrawingState();

/// Writes an RGBA image (rows top first) as a PNG file in the test's temporary folder and
/// returns its path.
std::string WriteTestPng(const std::string& name, const std::vector<std::uint8_t>& rgba, int w,
                         int h);
