#include "support/RenderFixture.h"

#include <unistd.h>

#include <cstdio>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/PngCodec.h"

VirtualClock RenderTest::clock;

void RenderTest::SetUpTestSuite() {
  SetClock(&clock);
  if (!GraphicsOpen()) {
    ASSERT_TRUE(OpenGraphics(800, 600, 0, 85, 0));
  }
}

void RenderTest::TearDownTestSuite() {
  CloseGraphics();
  SetClock(nullptr);
}

void RenderTest::SetUp() {
  ASSERT_TRUE(GraphicsOpen());
  SetGraphicsBackend(GraphicsBackend::GL);
  DefaultDrawingState();
  AutoMidHandle(false);
  ClearScreen();
}

void DefaultDrawingState() {
  SetColor(255, 255, 255);
  SetAlpha(1);
  SetBlend(MASKBLEND);
  SetRotation(0);
  SetScale(1, 1);
  SetOrigin(0, 0);
  SetLineWidth(1);
}

Rgb RenderTest::PixelAt(int x, int y) {
  std::vector<std::uint8_t> p = ReadPixels(x, y, 1, 1);
  if (p.size() != 4) return {-1, -1, -1};
  return {p[0], p[1], p[2]};
}

namespace {

// The pictures this process wrote for its tests, removed as it ends: a suite run leaves none
// behind in the shared folder.
struct WrittenPictures {
  std::vector<std::string> paths;
  ~WrittenPictures() {
    for (const std::string& path : paths) std::remove(path.c_str());
  }
};

}  // namespace

std::string WriteTestPng(const std::string& name, const std::vector<std::uint8_t>& rgba, int w,
                         int h) {
  static WrittenPictures written;
  // Named for this process: test programs run side by side and share the folder.
  std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
  EXPECT_TRUE(WritePngFile(path, rgba.data(), w, h)) << path;
  written.paths.push_back(path);
  return path;
}
