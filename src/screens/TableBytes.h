// The high-score table's file as the game finds it: missing, readable with its bytes, or there
// but unreadable. A recording keeps it as it was when the recording began; a replay then plays
// against these bytes in memory and never touches the player's file.
#pragma once

#include <cstdint>
#include <string>

struct TableBytes {
  enum class Kind : std::uint8_t { Missing = 0, Readable = 1, Unreadable = 2 };
  Kind kind = Kind::Missing;
  std::string bytes;  ///< the whole file when readable; empty otherwise
};

/// What stands at path now, read the way the table loader reads it.
TableBytes ReadTableBytes(const std::string& path);
