/*
 * Reads the disk audio driver's capture back as 16-bit samples, or measures it in samples from its
 * size alone.
 */
#include "support/RawAudio.h"

#include <filesystem>
#include <fstream>
#include <iterator>

std::vector<std::int16_t> ReadRawAudio(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::int16_t> samples(raw.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Low byte first: bytes 0x34, 0x12 give 0x1234; an odd last byte is dropped by the halving
    // above.
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                           (static_cast<std::uint8_t>(raw[2 * i + 1]) << 8));
  }
  return samples;
}

std::size_t SamplesSoFar(const std::string& capture) {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(capture, ec);
  // A capture that does not exist yet counts as zero samples instead of failing.
  return ec ? 0 : static_cast<std::size_t>(bytes / 2);
}
