// The high-score table's file as the game finds it: missing, readable with its bytes, or there
// but unreadable. A recording keeps it as it was when the recording began, and every read of it
// during the run after; a replay then plays against these in memory and never touches the
// player's file.
#pragma once

#include <cstdint>
#include <string>

struct TableBytes {
  enum class Kind : std::uint8_t { Missing = 0, Readable = 1, Unreadable = 2 };
  Kind kind = Kind::Missing;
  std::string bytes;  ///< the whole file when readable; empty otherwise

  bool operator==(const TableBytes&) const = default;
};

/// What stands at path now, read the way the table loader reads it.
TableBytes ReadTableBytes(const std::string& path);

/// One read of the table's file while the game runs: on start-up and on each visit of the
/// table, and when new scores are stored into the table as the file holds it.
struct TableRead {
  TableBytes found;          ///< what the read found (unreadable also when the file was locked)
  bool writeFailed = false;  ///< a store: the table with the new scores could not be written

  bool operator==(const TableRead&) const = default;
};

/// Where the game's reads of the table go and come from in a recorded run and its replay. Other
/// copies of the game may store scores into the file while one is recorded: the recording keeps
/// every read, and the replay gives the game the recorded reads back in their order instead of
/// reading a table of its own, so that it plays the same frames.
class TTableReads {
 public:
  virtual ~TTableReads() = default;
  /// The game read the table's file and found `read` (a recording keeps it).
  virtual void tableRead(const TableRead& read) { (void)read; }
  /// The next read as the recorded run made it (a replay). False when the recording holds no
  /// more: the game then reads the table it holds itself.
  virtual bool recordedTableRead(TableRead& read) {
    (void)read;
    return false;
  }
};

/// The reads go to and come from `reads` (not owned); null, as at start: the game reads the
/// file or its table in memory on its own.
void SetTableReads(TTableReads* reads);
TTableReads* TableReads();
