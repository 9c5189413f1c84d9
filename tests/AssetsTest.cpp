// The 28 files linked into the game: every picture has the size, pixel format and frame layout
// the drawing code relies on, and every sound decodes to clean audio of a sensible length.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/EmbeddedFiles.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint8_t Alpha(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3]; }
  const std::uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

const EmbeddedFile& Embedded(const std::string& name) {
  static bool registered = false;
  if (!registered) {
    RegisterEmbeddedAssets();
    registered = true;
  }
  const EmbeddedFile* file = FindEmbeddedFile(name);
  if (!file) {
    ADD_FAILURE() << name << " is not embedded";
    static const EmbeddedFile none;
    return none;
  }
  return *file;
}

std::uint32_t BigEndian(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

Picture Decode(const EmbeddedFile& file) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data, file.size)) return picture;
  image.format = PNG_FORMAT_RGBA;
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  return picture;
}

// Opaque enough to survive the alpha test of the default blend (alpha below one half is dropped).
int SolidPixels(const Picture& p, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) n += p.Alpha(x, y) >= 128;
  }
  return n;
}

struct PictureCase {
  const char* name;
  int width, height;
  int frameWidth;  // frames are cut left to right
};

const PictureCase kPictures[] = {
    {"Graphics\\ShipEnemy.png", 67, 35, 67},
    {"Graphics\\Spark.png", 16, 16, 16},
    {"Graphics\\PowerUp.png", 35, 35, 35},
    {"Graphics\\WeaponUp.png", 35, 35, 35},
    {"Graphics\\Ship.png", 35, 35, 35},
    {"Graphics\\ShipAnim.png", 140, 34, 35},
    {"Graphics\\ShipExplosion.png", 608, 32, 32},
    {"Graphics\\Compass.png", 40, 40, 40},
    {"Graphics\\CompassG.png", 40, 40, 40},
    {"Graphics\\tasten.png", 110, 75, 110},
    {"Graphics\\Joystick.png", 300, 292, 300},
    {"Graphics\\TexAster.png", 896, 128, 128},
    {"Graphics\\ParticleDust.png", 3, 3, 3},
    {"Graphics\\ParticleCometExplosion.png", 5, 5, 5},
    {"Graphics\\ParticleShipEngine.png", 4, 4, 4},
    {"Graphics\\Comet.png", 65, 58, 65},
    {"Graphics\\Splinter.png", 18, 17, 18},
    {"Graphics\\LineTest1.png", 128, 128, 128},
    {"Icons\\starwrack-64.png", 64, 64, 64},
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class PictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, IsAnRgbaPngOfItsSizeWithADrawingInEveryFrame) {
  const PictureCase& c = GetParam();
  const EmbeddedFile& file = Embedded(c.name);
  ASSERT_GE(file.size, 33u);
  // The header as stored: 8-bit RGBA (colour type 6), whatever a decoder would convert it to.
  const unsigned char* ihdr = file.data + 8;
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(ihdr + 4), 4), "IHDR");
  EXPECT_EQ(BigEndian(ihdr + 8), static_cast<std::uint32_t>(c.width));
  EXPECT_EQ(BigEndian(ihdr + 12), static_cast<std::uint32_t>(c.height));
  EXPECT_EQ(ihdr[16], 8) << "bit depth";
  EXPECT_EQ(ihdr[17], 6) << "colour type";

  Picture p = Decode(file);
  ASSERT_EQ(p.width, c.width) << "does not decode";
  for (int x = 0; x < c.width; x += c.frameWidth) {
    EXPECT_GT(SolidPixels(p, x, 0, c.frameWidth, c.height), 0) << "frame at x " << x << " is empty";
  }
}

INSTANTIATE_TEST_SUITE_P(Embedded, PictureTest, ::testing::ValuesIn(kPictures),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           n = n.substr(n.find('\\') + 1);  // past the folder
                           n = n.substr(0, n.find('.'));
                           for (char& c : n) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return n;
                         });

TEST(ShipStrip, FlameOnlyInTheThrustFramesAndExtraGunsOnlyInTheTripleLaserFrames) {
  Picture p = Decode(Embedded("Graphics\\ShipAnim.png"));
  ASSERT_EQ(p.width, 140);
  // The ship's nose faces -x, so the flame is at the right edge of each 35-pixel frame.
  for (int f = 0; f < 4; ++f) {
    int flame = SolidPixels(p, f * 35 + 32, 0, 3, 34);
    if (f % 2 == 1) {
      EXPECT_GT(flame, 4) << "frame " << f << " shows no flame";
    } else {
      EXPECT_EQ(flame, 0) << "frame " << f << " shows a flame with the engine off";
    }
  }
  // The triple laser's side guns reach forward along the rows of the engine pods.
  for (int f = 0; f < 4; ++f) {
    int guns = SolidPixels(p, f * 35 + 1, 5, 8, 5) + SolidPixels(p, f * 35 + 1, 24, 8, 5);
    if (f >= 2) {
      EXPECT_GT(guns, 10) << "frame " << f;
    } else {
      EXPECT_EQ(guns, 0) << "frame " << f;
    }
  }
}

TEST(RockTextures, AreOpaqueAndNeverBlack) {
  // Comet cut-outs multiply a white outline by these textures and then turn black pixels
  // transparent: a black texel would punch a hole in the comet.
  Picture p = Decode(Embedded("Graphics\\TexAster.png"));
  ASSERT_EQ(p.width, 896);
  int darkest = 255;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* px = p.Pixel(x, y);
      ASSERT_EQ(px[3], 255) << "at " << x << "," << y;
      darkest = std::min(darkest, static_cast<int>(std::max({px[0], px[1], px[2]})));
    }
  }
  EXPECT_GE(darkest, 24);
}

TEST(Particles, FadeOutTowardsTheirBorder) {
  // Particles are drawn additively and a second time four times larger as a halo: bright
  // border pixels would show as a square.
  for (const char* name : {"Graphics\\Spark.png", "Graphics\\ParticleDust.png",
                           "Graphics\\ParticleCometExplosion.png", "Graphics\\ParticleShipEngine.png"}) {
    Picture p = Decode(Embedded(name));
    ASSERT_GT(p.width, 0) << name;
    int centre = std::max(p.Alpha(p.width / 2, p.height / 2), p.Alpha((p.width - 1) / 2, (p.height - 1) / 2));
    EXPECT_GE(centre, 200) << name;
    EXPECT_LT(p.Alpha(0, 0), 40) << name;
    EXPECT_LT(p.Alpha(p.width - 1, p.height - 1), 40) << name;
  }
}

// ---- Sounds --------------------------------------------------------------------------------

class SoundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    ASSERT_EQ(frequency, 44100);
    ASSERT_EQ(format, AUDIO_S16SYS);
    ASSERT_EQ(channels, 2);
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    SDL_Quit();
  }

  struct Decoded {
    std::vector<Sint16> samples;  // interleaved stereo
    double Seconds() const { return samples.size() / 2 / 44100.0; }
    int Peak() const {
      int peak = 0;
      for (Sint16 s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
      return peak;
    }
  };

  static Decoded Load(const std::string& name) {
    const EmbeddedFile& file = Embedded(name);
    Decoded d;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(file.data, static_cast<int>(file.size)), 1);
    if (!chunk) {
      ADD_FAILURE() << name << ": " << Mix_GetError();
      return d;
    }
    const Sint16* s = reinterpret_cast<const Sint16*>(chunk->abuf);
    d.samples.assign(s, s + chunk->alen / 2);
    Mix_FreeChunk(chunk);
    return d;
  }
};

TEST_F(SoundTest, EveryEffectDecodesToALengthThatFitsItsUseAndPeaksJustBelowFullScale) {
  struct Case {
    const char* name;
    double minSeconds, maxSeconds;
  };
  const Case cases[] = {
      {"Sounds\\LaserShot1.mp3", 0.05, 0.25},  // fired every 250 ms
      {"Sounds\\LaserShot2.mp3", 0.1, 0.5},    // every 500 ms
      {"Sounds\\Explo1.mp3", 0.3, 2.5},
      {"Sounds\\Boo1.mp3", 1.0, 6.0},
      {"Sounds\\PowerUp1.mp3", 7.5, 9.0},      // follows the pickup through its 8 s
      {"Sounds\\ShieldsUp1.mp3", 0.3, 3.0},
      {"Sounds\\Frequence1.mp3", 7.5, 9.0},    // likewise
      {"Sounds\\Warning.mp3", 0.4, 3.0},       // played again and again
  };
  for (const Case& c : cases) {
    Decoded d = Load(c.name);
    EXPECT_GE(d.Seconds(), c.minSeconds) << c.name;
    EXPECT_LE(d.Seconds(), c.maxSeconds) << c.name;
    EXPECT_LT(d.Peak(), 32767) << c.name << " clips";
    EXPECT_GT(d.Peak(), 32767 / 2) << c.name << " is too quiet";
  }
}

TEST_F(SoundTest, MusicLastsAMinuteAndLoopsWithoutAClick) {
  Decoded d = Load("Sounds\\Music2.mp3");
  ASSERT_GE(d.Seconds(), 60.0);
  EXPECT_LT(d.Peak(), 32767) << "clips";
  EXPECT_GT(d.Peak(), 32767 / 2) << "too quiet";
  // Looping joins the last sample frame to the first: that step must be no larger than the
  // ordinary steps between neighbouring samples inside the music.
  std::vector<int> steps;
  for (std::size_t i = 2; i < d.samples.size(); i += 2 * 7) {
    steps.push_back(std::abs(d.samples[i] - d.samples[i - 2]));
  }
  std::sort(steps.begin(), steps.end());
  const int usual = steps[steps.size() * 99 / 100];
  const std::size_t last = d.samples.size() - 2;
  for (int channel = 0; channel < 2; ++channel) {
    EXPECT_LE(std::abs(d.samples[channel] - d.samples[last + channel]), usual) << "channel " << channel;
  }
}

}  // namespace
