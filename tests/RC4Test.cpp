#include <gtest/gtest.h>

#include <string>

#include "screens/RC4.h"

namespace {

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The published test vectors of the cipher: a file enciphered here can be read by any other
// implementation, and the other way round.
TEST(RC4, MatchesThePublishedVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipherHex;
  };
  const Case cases[] = {
      {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
      {"Wiki", "pedia", "1021BF0420"},
      {"Secret", "Attack at dawn", "45A01F645FC35B383552544B9BF5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string cipher = RC4(c.plain, c.key);
    EXPECT_EQ(Hex(cipher), c.cipherHex);
    EXPECT_EQ(RC4(cipher, c.key), c.plain);
  }
}

TEST(RC4, WorksOnEveryByteValueAndKeepsTheLength) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  const std::string cipher = RC4(all, "907351");
  EXPECT_EQ(cipher.size(), all.size());
  EXPECT_NE(cipher, all);
  EXPECT_EQ(RC4(cipher, "907351"), all);
  EXPECT_EQ(RC4("", "907351"), "");
}

}  // namespace
