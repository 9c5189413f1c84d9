/*
 * Encodes and decodes PNG files with zlib. EncodePng filters each row with whichever of the five
 * filters scores lowest, prefixes it with the filter byte, and deflates all rows at level 9 into
 * one IDAT chunk between IHDR and IEND. ReadPng walks the chunks, takes the size from IHDR, and
 * joins every IDAT. It inflates them into exactly height rows of stride + 1 bytes and undoes the
 * filters top to bottom, because each row is predicted from the row above after that row is
 * rebuilt.
 */
#include "Png.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Big-endian, as PNG stores all integers.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t GetU32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type and data but not the length, which is why start is taken after the
  // length is written.
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  PutU32(out, static_cast<std::uint32_t>(crc));
}

// Predicts a + b - c and returns the neighbour nearest to it, with ties going to a and then b.
int Paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

// Filters one row with the given filter type; prev is the unfiltered row above (or zeros).
void FilterRow(int type, const std::uint8_t* row, const std::uint8_t* prev, std::size_t n,
               std::uint8_t* out) {
  for (std::size_t i = 0; i < n; ++i) {
    // Four bytes back is the same channel of the previous pixel; the first pixel uses 0 for a and
    // c.
    int a = i >= 4 ? row[i - 4] : 0;
    int b = prev[i];
    int c = i >= 4 ? prev[i - 4] : 0;
    int pred = 0;
    switch (type) {
      case 1: pred = a; break;
      case 2: pred = b; break;
      case 3: pred = (a + b) / 2; break;
      case 4: pred = Paeth(a, b, c); break;
      default: pred = 0; break;
    }
    // The uint8 cast wraps the difference modulo 256, which the reader undoes by adding.
    out[i] = static_cast<std::uint8_t>(row[i] - pred);
  }
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const PngImage& image) {
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  std::vector<std::uint8_t> raw;
  raw.reserve((stride + 1) * image.height);
  std::vector<std::uint8_t> zeros(stride, 0), candidate(stride), best(stride);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.rgba.data() + y * stride;
    const std::uint8_t* prev = y > 0 ? row - stride : zeros.data();
    // The usual heuristic: the filter whose output has the smallest sum of signed magnitudes.
    long bestScore = -1;
    int bestType = 0;
    for (int type = 0; type < 5; ++type) {
      FilterRow(type, row, prev, stride, candidate.data());
      long score = 0;
      // Each byte counts as a signed value, so 255 scores 1 and 128 scores 128.
      for (std::uint8_t v : candidate) score += v < 128 ? v : 256 - v;
      if (bestScore < 0 || score < bestScore) {
        bestScore = score;
        bestType = type;
        // A copy is needed because candidate is overwritten by the next filter type.
        best = candidate;
      }
    }
    raw.push_back(static_cast<std::uint8_t>(bestType));
    raw.insert(raw.end(), best.begin(), best.end());
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);

  std::vector<std::uint8_t> out(kSignature, kSignature + 8);
  std::vector<std::uint8_t> ihdr;
  PutU32(ihdr, static_cast<std::uint32_t>(image.width));
  PutU32(ihdr, static_cast<std::uint32_t>(image.height));
  // Bit depth 8, colour type 6, then compression, filter method and interlace all 0.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  PutChunk(out, "IHDR", ihdr);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

bool WritePng(const std::string& path, const PngImage& image) {
  std::vector<std::uint8_t> bytes = EncodePng(image);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // False if the file failed to open or the write failed.
  return static_cast<bool>(file);
}

bool ReadPng(const std::string& path, PngImage& image) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
  // The 8-byte signature plus a 25-byte IHDR chunk (12 bytes of framing and 13 of data) is the
  // smallest valid start.
  if (bytes.size() < 8 + 25 || std::memcmp(bytes.data(), kSignature, 8) != 0) return false;
  std::vector<std::uint8_t> packed;
  std::size_t pos = 8;
  bool header = false;
  while (pos + 12 <= bytes.size()) {
    std::uint32_t len = GetU32(&bytes[pos]);
    // Each chunk has a 4-byte length, a 4-byte type, its data and a 4-byte CRC, which is read past
    // but not checked.
    if (pos + 12 + len > bytes.size()) return false;
    const std::uint8_t* type = &bytes[pos + 4];
    const std::uint8_t* data = &bytes[pos + 8];
    if (std::memcmp(type, "IHDR", 4) == 0) {
      image.width = static_cast<int>(GetU32(data));
      image.height = static_cast<int>(GetU32(data + 4));
      // 8-bit RGBA, deflate, adaptive filters, no interlace: all this reader knows.
      if (data[8] != 8 || data[9] != 6 || data[12] != 0) return false;
      header = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      packed.insert(packed.end(), data, data + len);
    }
    pos += 12 + len;
  }
  if (!header || image.width <= 0 || image.height <= 0) return false;
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  std::vector<std::uint8_t> raw((stride + 1) * image.height);
  uLongf rawSize = static_cast<uLongf>(raw.size());
  // The inflated size must match exactly, so truncated data and extra data both fail.
  if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      rawSize != raw.size()) {
    return false;
  }
  image.rgba.assign(stride * image.height, 0);
  std::vector<std::uint8_t> zeros(stride, 0);
  for (int y = 0; y < image.height; ++y) {
    int type = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    std::uint8_t* row = &image.rgba[y * stride];
    // prev points into the already decoded output, so predictions use rebuilt bytes, as the
    // filters require.
    const std::uint8_t* prev = y > 0 ? row - stride : zeros.data();
    for (std::size_t i = 0; i < stride; ++i) {
      int a = i >= 4 ? row[i - 4] : 0;
      int b = prev[i];
      int c = i >= 4 ? prev[i - 4] : 0;
      int pred = 0;
      switch (type) {
        case 0: pred = 0; break;
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = (a + b) / 2; break;
        case 4: pred = Paeth(a, b, c); break;
        // An unknown filter type fails the whole read, leaving image partly filled.
        default: return false;
      }
      row[i] = static_cast<std::uint8_t>(in[i] + pred);
    }
  }
  return true;
}
