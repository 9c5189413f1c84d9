/*
 * Builds a copy of the text and XORs it, byte by byte, with the RC4 keystream of the key.
 */
#include "screens/RC4.h"

#include <array>
#include <cstdint>
#include <utility>

std::string RC4(std::string_view text, std::string_view key) {
  std::string out(text);
  if (key.empty()) return out;

  std::array<std::uint8_t, 256> s;
  for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
  std::uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    // The key repeats: with a six-byte key, i = 7 uses key[1]. The uint8_t casts keep j within 0
    // to 255.
    j = static_cast<std::uint8_t>(j + s[i] + static_cast<std::uint8_t>(key[i % key.size()]));
    std::swap(s[i], s[j]);
  }

  std::uint8_t i = 0;
  j = 0;
  for (char& c : out) {
    i = static_cast<std::uint8_t>(i + 1);
    j = static_cast<std::uint8_t>(j + s[i]);
    std::swap(s[i], s[j]);
    // The keystream byte is s indexed by the sum of the swapped pair, modulo 256.
    const std::uint8_t k = s[static_cast<std::uint8_t>(s[i] + s[j])];
    c = static_cast<char>(static_cast<std::uint8_t>(c) ^ k);
  }
  return out;
}
