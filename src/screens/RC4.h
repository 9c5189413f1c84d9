// The RC4 stream cipher, used to encipher the high-score file.
#pragma once

#include <string>
#include <string_view>

/// XORs each byte of text with the next byte of the RC4 keystream of key (the standard key
/// schedule, keystream used from its first byte). Enciphering and deciphering are the same call;
/// the result has the text's length. An empty key leaves the text as it is.
std::string RC4(std::string_view text, std::string_view key);
