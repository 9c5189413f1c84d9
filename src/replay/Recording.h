// A recorded game: what the game found at start-up (the version of its rules and of the
// program, the seed, the high-score table's file), for every moment input arrived (once a frame, when the window's events are
// pumped) the clock's reading and the input that arrived then, and every read of the table's
// file during the run (another copy of the game may store a score into it meanwhile). Played
// back from the same start, the game plays the same frames.
//
// A recording plays in a game of the same rules (RulesVersion.h), whichever program made it.
//
// The file: a header (magic, format version, rules version, the program's version, seed, table,
// and a CRC of them), then
// chunks of about a second of play, each a zlib stream with its lengths and a CRC of its bytes,
// holding the frames and the table's reads in the order they came.
// Every chunk is complete on the disk once written, so a game that crashes while recording
// leaves every chunk before the crash; a finished recording ends with an end record that counts
// its frames. A file cut off at its end, between chunks or inside the last one, reads as far as
// its last whole chunk; a damaged chunk is refused wherever it stands.
//
// The limits below bound what a reader takes from any file; the writer keeps within them, so
// that whatever it writes reads back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/RulesVersion.h"
#include "screens/TableBytes.h"

/// One change of the input state from outside, in the order it arrived.
struct RecordedEvent {
  enum class Kind : std::uint8_t {
    KeyPress = 1,      ///< a = virtual-key code
    KeyRelease,        ///< a = virtual-key code
    Char,              ///< a = character
    ReleaseAll,
    FocusLost,
    Joystick,          ///< a = port, b = 0 gone, 1 present, 2 present as a game controller
    JoyAxes,           ///< a = port, x and y
    JoyPress,          ///< a = port, b = button
    JoyRelease,        ///< a = port, b = button
    CloseRequest,
    PadPress,          ///< a = port, b = a game controller's button by place
    PadRelease,        ///< a = port, b = a game controller's button by place
    FocusGained,
  };
  Kind kind = Kind::KeyPress;
  int a = 0;
  int b = 0;
  float x = 0, y = 0;

  bool operator==(const RecordedEvent&) const = default;
};

struct RecordedFrame {
  std::int64_t clockMs = 0;    ///< the clock's reading from this moment on
  std::uint32_t firstEvent = 0;  ///< index into Recording::events
  std::uint32_t eventCount = 0;
};

/// One read of the table's file in the recorded run.
struct RecordedTableRead {
  std::uint32_t table = 0;   ///< what it found: an index into Recording::tablesRead
  bool writeFailed = false;  ///< a store that could not write the table
};

struct Recording {
  // Format 2 records the window's focus coming back: a format-1 file, without it, would replay
  // as if the focus never came back once lost. Format 3 records every read of the table's file
  // during the run; a format-2 file, without them, still replays against the table it started
  // from, as it always did. Format 4 names the rules the game was played under; files of
  // formats 2 and 3 name only the program's version, and the rules are those that version had.
  static constexpr std::uint16_t FORMAT_VERSION = 4;
  static constexpr std::uint16_t OLDEST_FORMAT_VERSION = 2;

  // A frame's input is what arrived between two frames. Once a stick's motions are kept as
  // one per frame, a few dozen is a busy frame; thousands are a stall of minutes with keys
  // held down, and the recording stops rather than write what no reader would take.
  static constexpr std::uint32_t MAX_EVENTS_PER_FRAME = 4096;
  // A chunk is about a second of play: a few hundred bytes, more while keys are hammered.
  static constexpr std::uint32_t MAX_CHUNK_BYTES = 1 << 20;
  // Eight hours of play; a longer file is refused as a whole rather than half read.
  static constexpr std::size_t MAX_FRAMES = 85u * 3600u * 8u;
  // Bounds on all the chunks together, so that no file of any bytes keeps the reader busy for
  // long: eight hours of play take a few megabytes and a few hundred thousand events.
  static constexpr std::size_t MAX_TOTAL_RAW = 64u << 20;
  static constexpr std::size_t MAX_EVENTS = 4u << 20;
  // The table is read at start-up, on every visit and at every store: a visit every few
  // seconds of the attract loop makes a few thousand reads in eight hours.
  static constexpr std::size_t MAX_TABLE_READS = 1u << 16;

  /// The rules the game was played under: written in the header from format 4 on, looked up
  /// by the program's version for formats 2 and 3 (0 where that version's rules are not known).
  std::uint16_t rulesVersion = RULES_VERSION;
  /// The version of the program that made it: told in messages, it decides nothing.
  std::string gameVersion;
  int seed = 0;
  TableBytes table;
  std::int64_t startClockMs = 0;         ///< the clock's reading during start-up
  std::vector<RecordedEvent> startEvents;  ///< input that arrived during start-up (joysticks)
  std::vector<RecordedFrame> frames;
  std::vector<RecordedEvent> events;     ///< every frame's events, one after another
  /// The tables the reads found, each kept once for reads in a row that found it alike.
  std::vector<TableBytes> tablesRead;
  std::vector<RecordedTableRead> tableReads;  ///< the reads of the table, in order
  bool finished = false;                 ///< ended by its end record, not cut off by a crash
  std::uint16_t format = FORMAT_VERSION;  ///< the format of the file it was read from

  /// The table's read i (below tableReads.size()) as the game made it.
  TableRead tableRead(std::size_t i) const {
    return TableRead{tablesRead[tableReads[i].table], tableReads[i].writeFailed};
  }
};

/// The version of this program, as recordings name it.
const char* GameVersion();

/// Reads a whole recording file's bytes. False, with `error` saying what is wrong in one line,
/// for anything but a recording of this game's rules (RULES_VERSION) that is whole, or cut off
/// at its end (finished false: every whole chunk is read, a last chunk cut short is left out),
/// and holds at least one frame. Never reads past `bytes`, and its work is bounded by their length.
bool ParseRecording(const std::string& bytes, Recording& recording, std::string& error);
/// ParseRecording of the file at path; `error` also tells why the file cannot be read.
bool ReadRecordingFile(const std::string& path, Recording& recording, std::string& error);

/// Writes a recording as the game runs: the header at once, the frames in chunks of about a
/// second, each flushed to the file when complete. The bytes go into path + ".part", which
/// becomes path once finish has written the end: an older recording under that name is only
/// replaced by a complete one, and what a crash leaves is in the ".part" file. A write that
/// fails (a full disk) stops the recording: the file is cut back to its last whole chunk and
/// kept as the ".part" file. A frame the limits of Recording would not let a reader take stops
/// it too: the frames before it are written, and the ".part" file ends with them.
class TRecordingWriter {
 public:
  static constexpr int FRAMES_PER_CHUNK = 85;

  TRecordingWriter() = default;
  ~TRecordingWriter();
  TRecordingWriter(const TRecordingWriter&) = delete;
  TRecordingWriter& operator=(const TRecordingWriter&) = delete;

  /// Creates the file and writes the header (rules and program version, seed, table). False,
  /// with `error`, when the file cannot be made: among others when what stands at the ".part"
  /// name is not a regular file or is a link, or while another copy of the game records into
  /// it (the file is locked from open to finish or abandon). One left by a crash is written
  /// over.
  bool open(const std::string& path, const Recording& start, std::string& error);
  /// The start: the clock's reading and the input that arrived during start-up. Once, before
  /// the first frame.
  void addStart(std::int64_t clockMs, const std::vector<RecordedEvent>& events);
  /// Adds one frame with its events; once the recording has stopped, nothing.
  void addFrame(std::int64_t clockMs, const std::vector<RecordedEvent>& events);
  /// Adds a read of the table's file, after the start; once the recording has stopped,
  /// nothing. A read that found the table as the one before it (or, first, as the header has
  /// it) takes two bytes.
  void addTableRead(const TableRead& read);
  /// Writes the end record and the last chunk, and puts the file in its place. False (said on
  /// stderr) when the recording could not be written whole: it stopped, and the ".part" file
  /// keeps the frames before.
  bool finish();
  /// Closes and removes the unfinished file: a run that never started leaves no recording,
  /// and an older one under the name stays.
  void abandon();
  /// The frames added and kept.
  int frames() const { return _frames; }
  /// The frames in the whole chunks on the disk, which a replay of the file plays.
  int framesInFile() const { return _framesInFile; }
  /// The end record is on the disk: the file is a finished recording.
  bool endWritten() const { return _endWritten; }

 private:
  /// The start's or a frame's record, unless it would take the recording past a limit.
  bool fits(std::size_t recordBytes, std::size_t eventCount);
  void addRecord(const std::string& record, bool frame);
  void writeChunk();
  void fail(const char* what);
  void stop(const char* why);
  /// Lets the part file go to another copy of the game.
  void unlock();

  std::FILE* _file = nullptr;
  int _lockFd = -1;  ///< holds the part file's lock from open to finish or abandon
  std::string _path;
  std::string _partPath;
  std::string _raw;  ///< the records of the chunk being filled
  int _framesInChunk = 0;
  int _frames = 0;
  int _framesInFile = 0;
  long _bytesInFile = 0;       ///< the header and the whole chunks written
  std::size_t _rawWritten = 0;  ///< the records' bytes of those chunks
  std::size_t _events = 0;      ///< the frames' events added
  std::size_t _tableReads = 0;  ///< the table's reads added
  TableBytes _lastTable;        ///< as the last read found it (the header's before the first)
  std::int64_t _lastClockMs = 0;
  bool _failed = false;   ///< a write failed: nothing more is written
  bool _stopped = false;  ///< a write failed or a limit was reached: no more frames are added
  bool _endWritten = false;
};
