#include "replay/Recording.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/input/Input.h"
#include "platform/files/Stream.h"

#ifndef STARWRACK_VERSION
#error "the build gives the version"
#endif

namespace {

constexpr char MAGIC[8] = {'S', 'W', 'R', 'K', 'R', 'P', 'L', 'Y'};
constexpr std::size_t MAX_VERSION_LENGTH = 32;
static_assert(sizeof STARWRACK_VERSION - 1 <= MAX_VERSION_LENGTH,
              "the game's version fits in a recording");
// The table's file is 100 bytes or so; anything near this is not one.
constexpr std::uint32_t MAX_TABLE_BYTES = 64 * 1024;
constexpr std::uint32_t MAX_CHUNK_BYTES = Recording::MAX_CHUNK_BYTES;
constexpr std::size_t MAX_FRAMES = Recording::MAX_FRAMES;
constexpr std::uint32_t MAX_EVENTS_PER_FRAME = Recording::MAX_EVENTS_PER_FRAME;
constexpr std::size_t MAX_TOTAL_RAW = Recording::MAX_TOTAL_RAW;
constexpr std::size_t MAX_EVENTS = Recording::MAX_EVENTS;
constexpr std::size_t MAX_TABLE_READS = Recording::MAX_TABLE_READS;
constexpr std::uintmax_t MAX_FILE_BYTES = 256u << 20;
// A chunk's lengths and CRC, before its packed bytes.
constexpr std::size_t CHUNK_HEAD_BYTES = 12;
// The writer ends a chunk early once its records reach this: with the frame that passed it
// and the end record, packed or not, they stay within MAX_CHUNK_BYTES even where they do not
// compress at all.
constexpr std::size_t WRITER_CHUNK_RAW_BYTES = MAX_CHUNK_BYTES / 2;
// The largest record of one event (a stick's motion) and of a record's tag and numbers.
constexpr std::size_t MAX_EVENT_BYTES = 10;
constexpr std::size_t MAX_RECORD_HEAD_BYTES = 1 + 5 + 5;
// A read of the table: its tag, how it found the table, and the table's length and bytes.
constexpr std::size_t MAX_TABLE_RECORD_BYTES = 1 + 1 + 5 + MAX_TABLE_BYTES;
// The writer ends a chunk early after a table's read too, so the record that passes the mark
// is a frame's or a table's, and the end record may follow either.
static_assert(WRITER_CHUNK_RAW_BYTES +
                      2 * std::max(MAX_RECORD_HEAD_BYTES + MAX_EVENTS_PER_FRAME * MAX_EVENT_BYTES,
                                   MAX_TABLE_RECORD_BYTES) <
                  MAX_CHUNK_BYTES - MAX_CHUNK_BYTES / 64,
              "a chunk's records fit in a chunk, packed or not");

constexpr char START = 'S', FRAME = 'F', END = 'E', TABLE = 'T';

// The first format whose header names the rules the game was played under.
constexpr unsigned RULES_FORMAT = 4;

// The releases that wrote recordings of formats 2 and 3, whose header names only the program's
// version, with the rules each played under. Every later release writes the rules into the
// header itself, so the list never grows; a version not in it (a build between releases) made
// its recordings under rules not known here.
struct ReleaseRules {
  const char* version;
  int rules;
};
constexpr ReleaseRules OLDER_FORMATS_RELEASES[] = {
    {"1.0.0", 1},
};

std::uint16_t RulesOfRelease(const std::string& version) {
  for (const ReleaseRules& release : OLDER_FORMATS_RELEASES) {
    if (version == release.version) return static_cast<std::uint16_t>(release.rules);
  }
  return 0;
}

// A version read from a file, as a message may show it: on one line, without control
// characters that a terminal would act on.
std::string Shown(const std::string& version) {
  std::string shown = version;
  for (char& c : shown) {
    if (c < 0x20 || c > 0x7e) c = '?';
  }
  return shown;
}

// Why a recording of other rules than this game's does not play, in one line.
std::string OtherRules(const Recording& rec) {
  const std::string ours = "this is rules version " + std::to_string(RULES_VERSION) +
                           " (STARWRACK " + GameVersion() + "): its games play differently";
  if (rec.rulesVersion == 0) {
    return "recorded by STARWRACK " + Shown(rec.gameVersion) +
           ", whose rules version is not known; " + ours;
  }
  return "recorded under rules version " + std::to_string(rec.rulesVersion) + " (STARWRACK " +
         Shown(rec.gameVersion) + "), " + ours;
}

// How a read of the table found it: as the read before it (or, first, as the header has it),
// or missing, readable (its length and bytes follow) or unreadable; and a flag for a store
// that could not write the table.
constexpr unsigned TABLE_AS_BEFORE = 0, TABLE_MISSING = 1, TABLE_READABLE = 2,
                   TABLE_UNREADABLE = 3, TABLE_HOW = 3, TABLE_WRITE_FAILED = 4;

// The table as a recording keeps it: one too large to be one is kept as the unreadable file it
// is to the game.
TableBytes Kept(const TableBytes& table) {
  if (table.kind == TableBytes::Kind::Readable && table.bytes.size() > MAX_TABLE_BYTES) {
    return TableBytes{TableBytes::Kind::Unreadable, {}};
  }
  if (table.kind != TableBytes::Kind::Readable) return TableBytes{table.kind, {}};
  return table;
}

// ---- writing ---------------------------------------------------------------------------------

void PutU8(std::string& out, unsigned value) { out.push_back(static_cast<char>(value & 0xFF)); }

void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) PutU8(out, value >> (8 * i));
}

void PutVarint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    PutU8(out, static_cast<unsigned>(value & 0x7F) | 0x80);
    value >>= 7;
  }
  PutU8(out, static_cast<unsigned>(value));
}

// A float's bits, and back (as std::bit_cast, which not every standard library has yet).
std::uint32_t FloatBits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float FloatFromBits(std::uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void PutFloat(std::string& out, float value) { PutU32(out, FloatBits(value)); }

void PutEvents(std::string& out, const std::vector<RecordedEvent>& events) {
  PutVarint(out, events.size());
  for (const RecordedEvent& e : events) {
    PutU8(out, static_cast<unsigned>(e.kind));
    switch (e.kind) {
      case RecordedEvent::Kind::KeyPress:
      case RecordedEvent::Kind::KeyRelease:
      case RecordedEvent::Kind::Char:
        PutVarint(out, static_cast<std::uint32_t>(e.a));
        break;
      case RecordedEvent::Kind::Joystick:
      case RecordedEvent::Kind::JoyPress:
      case RecordedEvent::Kind::JoyRelease:
      case RecordedEvent::Kind::PadPress:
      case RecordedEvent::Kind::PadRelease:
        PutU8(out, e.a);
        PutU8(out, e.b);
        break;
      case RecordedEvent::Kind::JoyAxes:
        PutU8(out, e.a);
        PutFloat(out, e.x);
        PutFloat(out, e.y);
        break;
      case RecordedEvent::Kind::ReleaseAll:
      case RecordedEvent::Kind::FocusLost:
      case RecordedEvent::Kind::FocusGained:
      case RecordedEvent::Kind::CloseRequest:
        break;
    }
  }
}

std::uint32_t Crc(const std::string& bytes, std::size_t from = 0) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()) + from,
            static_cast<uInt>(bytes.size() - from)));
}

// ---- reading ---------------------------------------------------------------------------------

// Reads from a byte range; every read checks what is left, and a failed read leaves the
// reader failed for good.
class Reader {
 public:
  Reader(const char* data, std::size_t size) : _data(data), _size(size) {}

  bool ok() const { return _ok; }
  bool atEnd() const { return _pos == _size; }
  std::size_t pos() const { return _pos; }
  std::size_t left() const { return _size - _pos; }

  unsigned u8() {
    if (!need(1)) return 0;
    return static_cast<unsigned char>(_data[_pos++]);
  }
  /// Little-endian, as every number of the format: each byte is read on its own, in order.
  unsigned u16() {
    if (!need(2)) return 0;
    const unsigned low = u8();
    const unsigned high = u8();
    return low | (high << 8);
  }
  std::uint32_t u32() {
    if (!need(4)) return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint32_t byte = u8();
      value |= byte << (8 * i);
    }
    return value;
  }
  /// At most 35 bits, which every value of the format fits in.
  std::uint64_t varint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      const unsigned byte = u8();
      if (!_ok) return 0;
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    _ok = false;
    return 0;
  }
  float f32() {
    return FloatFromBits(u32());
  }
  std::string bytes(std::size_t n) {
    if (!need(n)) return {};
    std::string out(_data + _pos, n);
    _pos += n;
    return out;
  }
  void fail() { _ok = false; }

 private:
  bool need(std::size_t n) {
    if (_ok && _size - _pos >= n) return true;
    _ok = false;
    return false;
  }
  const char* _data;
  std::size_t _size;
  std::size_t _pos = 0;
  bool _ok = true;
};

bool ValidAxis(float v) { return std::isfinite(v) && v >= -1.0f && v <= 1.0f; }

// One event; false when its kind or values are not ones the game ever records.
bool ReadEvent(Reader& in, RecordedEvent& e) {
  const unsigned kind = in.u8();
  e = RecordedEvent{};
  e.kind = static_cast<RecordedEvent::Kind>(kind);
  switch (e.kind) {
    case RecordedEvent::Kind::KeyPress:
    case RecordedEvent::Kind::KeyRelease:
      e.a = static_cast<int>(in.varint());
      return in.ok() && e.a >= 0 && e.a < 256;
    case RecordedEvent::Kind::Char: {
      const std::uint64_t c = in.varint();
      e.a = static_cast<int>(c);
      return in.ok() && c > 0 && c <= INT_MAX;
    }
    case RecordedEvent::Kind::Joystick:
      e.a = static_cast<int>(in.u8());
      e.b = static_cast<int>(in.u8());
      return in.ok() && e.a < MAX_JOYSTICKS && e.b <= 2;
    case RecordedEvent::Kind::JoyPress:
    case RecordedEvent::Kind::JoyRelease:
      e.a = static_cast<int>(in.u8());
      e.b = static_cast<int>(in.u8());
      return in.ok() && e.a < MAX_JOYSTICKS && e.b < MAX_JOY_BUTTONS;
    case RecordedEvent::Kind::PadPress:
    case RecordedEvent::Kind::PadRelease:
      e.a = static_cast<int>(in.u8());
      e.b = static_cast<int>(in.u8());
      return in.ok() && e.a < MAX_JOYSTICKS && e.b < static_cast<int>(PadButton::Count);
    case RecordedEvent::Kind::JoyAxes:
      e.a = static_cast<int>(in.u8());
      e.x = in.f32();
      e.y = in.f32();
      return in.ok() && e.a < MAX_JOYSTICKS && ValidAxis(e.x) && ValidAxis(e.y);
    case RecordedEvent::Kind::ReleaseAll:
    case RecordedEvent::Kind::FocusLost:
    case RecordedEvent::Kind::FocusGained:
    case RecordedEvent::Kind::CloseRequest:
      return in.ok();
  }
  return false;
}

bool ReadEvents(Reader& in, std::vector<RecordedEvent>& out, std::string& error) {
  const std::uint64_t count = in.varint();
  if (!in.ok() || count > MAX_EVENTS_PER_FRAME) {
    error = "a frame's input is damaged";
    return false;
  }
  if (out.size() + count > MAX_EVENTS) {
    error = "the recording is too long";
    return false;
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    RecordedEvent e;
    if (!ReadEvent(in, e)) {
      error = "a frame's input is damaged";
      return false;
    }
    out.push_back(e);
  }
  return true;
}

bool Fail(std::string& error, const std::string& what) {
  error = what;
  return false;
}

// The records of one chunk's bytes.
bool ReadRecords(const std::string& raw, bool firstChunk, Recording& rec, bool& ended,
                 std::uint64_t& endFrames, std::string& error) {
  Reader in(raw.data(), raw.size());
  bool first = true;
  while (!in.atEnd()) {
    if (ended) return Fail(error, "the recording goes on after its end");
    const unsigned tag = in.u8();
    if (firstChunk && first && tag != START) return Fail(error, "the recording has no start");
    if (!(firstChunk && first) && tag == START) return Fail(error, "the recording starts twice");
    first = false;
    if (tag == START) {
      const std::uint64_t clock = in.varint();
      if (!in.ok() || clock > INT_MAX) return Fail(error, "the recording's start is damaged");
      rec.startClockMs = static_cast<std::int64_t>(clock);
      if (!ReadEvents(in, rec.startEvents, error)) return false;
    } else if (tag == FRAME) {
      if (rec.frames.size() >= MAX_FRAMES) return Fail(error, "the recording is too long");
      const std::uint64_t delta = in.varint();
      const std::int64_t last = rec.frames.empty() ? rec.startClockMs : rec.frames.back().clockMs;
      if (!in.ok() || delta > static_cast<std::uint64_t>(INT_MAX - last)) {
        return Fail(error, "a frame's time is damaged");
      }
      RecordedFrame frame;
      frame.clockMs = last + static_cast<std::int64_t>(delta);
      frame.firstEvent = static_cast<std::uint32_t>(rec.events.size());
      if (!ReadEvents(in, rec.events, error)) return false;
      frame.eventCount = static_cast<std::uint32_t>(rec.events.size() - frame.firstEvent);
      rec.frames.push_back(frame);
    } else if (tag == TABLE && rec.format >= 3) {
      if (rec.tableReads.size() >= MAX_TABLE_READS) return Fail(error, "the recording is too long");
      const unsigned how = in.u8();
      if (!in.ok() || (how & ~(TABLE_HOW | TABLE_WRITE_FAILED)) != 0) {
        return Fail(error, "a read of the table is damaged");
      }
      if ((how & TABLE_HOW) == TABLE_AS_BEFORE) {
        // The first read found the table the recording started with.
        if (rec.tablesRead.empty()) rec.tablesRead.push_back(rec.table);
      } else {
        TableBytes found;
        found.kind = (how & TABLE_HOW) == TABLE_MISSING    ? TableBytes::Kind::Missing
                     : (how & TABLE_HOW) == TABLE_READABLE ? TableBytes::Kind::Readable
                                                          : TableBytes::Kind::Unreadable;
        if (found.kind == TableBytes::Kind::Readable) {
          const std::uint64_t length = in.varint();
          if (!in.ok() || length > MAX_TABLE_BYTES || length > in.left()) {
            return Fail(error, "a read of the table is damaged");
          }
          found.bytes = in.bytes(static_cast<std::size_t>(length));
        }
        rec.tablesRead.push_back(std::move(found));
      }
      RecordedTableRead read;
      read.table = static_cast<std::uint32_t>(rec.tablesRead.size() - 1);
      read.writeFailed = (how & TABLE_WRITE_FAILED) != 0;
      rec.tableReads.push_back(read);
    } else if (tag == END) {
      endFrames = in.varint();
      if (!in.ok()) return Fail(error, "the recording's end is damaged");
      ended = true;
    } else {
      return Fail(error, "the recording's data is damaged");
    }
  }
  return true;
}

}  // namespace

const char* GameVersion() { return STARWRACK_VERSION; }

bool ParseRecording(const std::string& bytes, Recording& rec, std::string& error) {
  rec = Recording{};
  if (bytes.empty()) return Fail(error, "the file is empty");
  Reader in(bytes.data(), bytes.size());
  if (in.bytes(sizeof MAGIC) != std::string(MAGIC, sizeof MAGIC) || !in.ok()) {
    return Fail(error, "not a STARWRACK recording");
  }
  const unsigned format = in.u16();
  if (!in.ok()) return Fail(error, "the recording is cut off in its header");
  if (format < Recording::OLDEST_FORMAT_VERSION || format > Recording::FORMAT_VERSION) {
    return Fail(error, "a recording of format " + std::to_string(format) +
                           ", this game reads formats " +
                           std::to_string(Recording::OLDEST_FORMAT_VERSION) + " to " +
                           std::to_string(Recording::FORMAT_VERSION));
  }
  rec.format = static_cast<std::uint16_t>(format);
  rec.rulesVersion = static_cast<std::uint16_t>(format >= RULES_FORMAT ? in.u16() : 0);
  const std::size_t versionLength = in.u8();
  rec.gameVersion = in.bytes(versionLength);
  const std::uint32_t seed = in.u32();
  const unsigned tableKind = in.u8();
  const std::uint32_t tableLength = in.u32();
  if (!in.ok()) return Fail(error, "the recording is cut off in its header");
  if (versionLength == 0 || versionLength > MAX_VERSION_LENGTH ||
      (format >= RULES_FORMAT && rec.rulesVersion == 0) ||
      tableKind > 2 || tableLength > MAX_TABLE_BYTES ||
      (tableKind != static_cast<unsigned>(TableBytes::Kind::Readable) && tableLength != 0)) {
    return Fail(error, "the recording's header is damaged");
  }
  // Any int: a seed drawn at start-up may be negative, and is kept as its bits.
  rec.seed = static_cast<int>(seed);
  rec.table.kind = static_cast<TableBytes::Kind>(tableKind);
  rec.table.bytes = in.bytes(tableLength);
  const std::size_t headerEnd = in.pos();
  const std::uint32_t headerCrc = in.u32();
  if (!in.ok()) return Fail(error, "the recording is cut off in its header");
  if (headerCrc != Crc(bytes.substr(0, headerEnd))) {
    return Fail(error, "the recording's header is damaged");
  }
  // The rules are told only once the header is known to be whole: a damaged one is damaged.
  // The program's version decides nothing but the rules of a file that names no rules.
  if (format < RULES_FORMAT) rec.rulesVersion = RulesOfRelease(rec.gameVersion);
  if (rec.rulesVersion != RULES_VERSION) return Fail(error, OtherRules(rec));

  bool ended = false;
  bool firstChunk = true;
  bool cut = false;
  std::uint64_t endFrames = 0;
  std::size_t totalRaw = 0;
  while (!in.atEnd()) {
    if (ended) return Fail(error, "the recording goes on after its end");
    // A chunk whose bytes run out with the file is one the writer never finished (a crash, a
    // full disk): the recording ends with the chunk before it.
    if (in.left() < CHUNK_HEAD_BYTES) {
      cut = true;
      break;
    }
    const std::uint32_t packed = in.u32();
    const std::uint32_t rawLength = in.u32();
    const std::uint32_t crc = in.u32();
    if (packed == 0 || packed > MAX_CHUNK_BYTES || rawLength == 0 ||
        rawLength > MAX_CHUNK_BYTES) {
      return Fail(error, "the recording's data is damaged");
    }
    if (in.left() < packed) {
      cut = true;
      break;
    }
    totalRaw += rawLength;
    if (totalRaw > MAX_TOTAL_RAW) return Fail(error, "the recording is too long");
    const std::string zipped = in.bytes(packed);
    std::string raw(rawLength, '\0');
    uLongf length = rawLength;
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &length,
                   reinterpret_cast<const Bytef*>(zipped.data()), packed) != Z_OK ||
        length != rawLength || Crc(raw) != crc) {
      return Fail(error, "the recording's data is damaged");
    }
    if (!ReadRecords(raw, firstChunk, rec, ended, endFrames, error)) return false;
    firstChunk = false;
  }
  if (firstChunk) {
    return Fail(error, cut ? "the recording is cut off" : "the recording holds no frames");
  }
  if (ended && endFrames != rec.frames.size()) {
    return Fail(error, "the recording's end does not match its frames");
  }
  if (rec.frames.empty()) return Fail(error, "the recording holds no frames");
  rec.finished = ended;
  return true;
}

bool ReadRecordingFile(const std::string& path, Recording& recording, std::string& error) {
  // Only a regular file is opened: a FIFO or a device would never end.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    return Fail(error, "no such file");
  }
  if (ec || status.type() != std::filesystem::file_type::regular) {
    return Fail(error, "not a regular file");
  }
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return Fail(error, "cannot be read");
  if (size > MAX_FILE_BYTES) return Fail(error, "too large to be a recording");
  TStreamPtr file = ReadFile(path);
  if (!file) return Fail(error, "cannot be read");
  const std::string bytes = size > 0 ? file->ReadString(static_cast<long>(size)) : std::string();
  CloseStream(file);
  return ParseRecording(bytes, recording, error);
}

// ---- TRecordingWriter ------------------------------------------------------------------------

namespace {

// Most times the part file is looked for again when another copy of the game renames or
// removes it between this one's open and its lock; past them something keeps replacing it.
constexpr int PART_FILE_ATTEMPTS = 100;

// Opens the part file for writing, locked against a second copy of the game recording to the
// same name, and empties it once the lock is held: two copies writing into one file would
// leave neither recording whole. Only a regular file is taken, as only one may stand at the
// recording's name; never through a link, whose target would be written over and the link
// itself put at the recording's name; and the open never waits (a FIFO would wait for a
// reader). The lock goes with the file's last descriptor, so a copy that crashed holds none,
// and what it left is written over. The descriptor, or -1 with `error` in a few words.
int OpenPartFile(const std::string& part, std::string& error) {
  const std::string notRegular = "'" + part + "' is not a regular file: a recording cannot be "
                                 "written into it";
  for (int attempt = 0; attempt < PART_FILE_ATTEMPTS; ++attempt) {
    const int fd =
        open(part.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int problem = errno;
      if (problem == ELOOP) {
        error = "'" + part + "' is a link: a recording is not written through one";
      } else if (problem == ENXIO || problem == EISDIR) {
        error = notRegular;  // a FIFO without a reader, a folder
      } else {
        error = "cannot create " + part + ": " + std::strerror(problem);
      }
      return -1;
    }
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      close(fd);
      error = notRegular;
      return -1;
    }
    // Where the file system has no locks the recording goes on as before without one.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      close(fd);
      error = "'" + part + "' is in use: another copy of the game is recording into it";
      return -1;
    }
    // The copy that held the lock may have finished meanwhile, its file renamed to the
    // recording's name, or removed it: this lock is then on a file that is no longer the part
    // file, and the part file is opened again.
    struct stat named {};
    if (lstat(part.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino) {
      close(fd);
      continue;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (ftruncate(fd, 0) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      error = "cannot write " + part + ": " + std::strerror(errno);
      close(fd);
      return -1;
    }
    return fd;
  }
  error = "cannot create " + part + ": it keeps being replaced";
  return -1;
}

}  // namespace

TRecordingWriter::~TRecordingWriter() {
  if (_file) std::fclose(_file);
  unlock();
}

void TRecordingWriter::unlock() {
  if (_lockFd >= 0) close(_lockFd);
  _lockFd = -1;
}

bool TRecordingWriter::open(const std::string& path, const Recording& start,
                            std::string& error) {
  _path = path;
  _partPath = path + ".part";
  if (start.gameVersion.empty() || start.gameVersion.size() > MAX_VERSION_LENGTH ||
      start.rulesVersion == 0) {
    error = "no version that a recording can name";
    return false;
  }
  _lockFd = OpenPartFile(_partPath, error);
  if (_lockFd < 0) return false;
  // The lock keeps a descriptor of its own: the stream is closed, and its last errors seen,
  // before the finished file takes the recording's name, and no other copy takes the part file
  // meanwhile.
  const int writing = fcntl(_lockFd, F_DUPFD_CLOEXEC, 0);
  _file = writing >= 0 ? fdopen(writing, "wb") : nullptr;
  if (!_file) {
    error = "cannot create " + _partPath + ": " + std::strerror(errno);
    if (writing >= 0) close(writing);
    DeleteFile(_partPath);
    unlock();
    return false;
  }
  // Every write goes straight to the file: after one that fails, no buffered bytes are left
  // to land behind the cut that takes the file back to its last whole chunk.
  std::setvbuf(_file, nullptr, _IONBF, 0);
  std::string header(MAGIC, sizeof MAGIC);
  PutU8(header, Recording::FORMAT_VERSION & 0xFF);
  PutU8(header, Recording::FORMAT_VERSION >> 8);
  PutU8(header, start.rulesVersion & 0xFF);
  PutU8(header, start.rulesVersion >> 8);
  PutU8(header, static_cast<unsigned>(start.gameVersion.size()));
  header += start.gameVersion;
  PutU32(header, static_cast<std::uint32_t>(start.seed));
  _lastTable = Kept(start.table);
  PutU8(header, static_cast<unsigned>(_lastTable.kind));
  PutU32(header, static_cast<std::uint32_t>(_lastTable.bytes.size()));
  header += _lastTable.bytes;
  PutU32(header, Crc(header));
  if (std::fwrite(header.data(), 1, header.size(), _file) != header.size() ||
      std::fflush(_file) != 0) {
    error = "cannot write " + _partPath + ": " + std::strerror(errno);
    std::fclose(_file);
    _file = nullptr;
    DeleteFile(_partPath);
    unlock();
    return false;
  }
  _bytesInFile = static_cast<long>(header.size());
  return true;
}

void TRecordingWriter::addStart(std::int64_t clockMs, const std::vector<RecordedEvent>& events) {
  _lastClockMs = clockMs > 0 ? clockMs : 0;
  std::string record(1, START);
  PutVarint(record, static_cast<std::uint64_t>(_lastClockMs));
  PutEvents(record, events);
  // The start's events are the joysticks found at start-up, a handful.
  if (events.size() > MAX_EVENTS_PER_FRAME) {
    stop("more input arrived during start-up than a recording holds");
    return;
  }
  addRecord(record, false);
}

void TRecordingWriter::addFrame(std::int64_t clockMs, const std::vector<RecordedEvent>& events) {
  if (_stopped) return;
  std::string record(1, FRAME);
  // The game's clock never runs backwards; a reading that did is kept as no time passing.
  const std::int64_t clock = clockMs > _lastClockMs ? clockMs : _lastClockMs;
  PutVarint(record, static_cast<std::uint64_t>(clock - _lastClockMs));
  PutEvents(record, events);
  if (!fits(record.size(), events.size())) return;
  _lastClockMs = clock;
  _events += events.size();
  ++_frames;
  addRecord(record, true);
}

void TRecordingWriter::addTableRead(const TableRead& read) {
  if (_stopped) return;
  TableBytes found = Kept(read.found);
  std::string record(1, TABLE);
  const unsigned failed = read.writeFailed ? TABLE_WRITE_FAILED : 0;
  if (found == _lastTable) {
    PutU8(record, TABLE_AS_BEFORE | failed);
  } else {
    const unsigned how = found.kind == TableBytes::Kind::Missing    ? TABLE_MISSING
                         : found.kind == TableBytes::Kind::Readable ? TABLE_READABLE
                                                                    : TABLE_UNREADABLE;
    PutU8(record, how | failed);
    if (found.kind == TableBytes::Kind::Readable) {
      PutVarint(record, found.bytes.size());
      record += found.bytes;
    }
  }
  if (_tableReads >= MAX_TABLE_READS) {
    stop("the table was read more often than a recording holds");
    return;
  }
  if (!fits(record.size(), 0)) return;
  ++_tableReads;
  _lastTable = std::move(found);
  _raw += record;
  // A chunk may end with a table's read when it holds a lot: a few of them, each the size of
  // the largest table, fill half a chunk.
  if (_raw.size() >= WRITER_CHUNK_RAW_BYTES) writeChunk();
}

bool TRecordingWriter::fits(std::size_t recordBytes, std::size_t eventCount) {
  if (eventCount > MAX_EVENTS_PER_FRAME) {
    stop("more input arrived in one frame than a recording holds");
  } else if (static_cast<std::size_t>(_frames) >= MAX_FRAMES ||
             _events + eventCount > MAX_EVENTS ||
             _rawWritten + _raw.size() + recordBytes + MAX_RECORD_HEAD_BYTES > MAX_TOTAL_RAW) {
    stop("a recording holds no more");
  }
  return !_stopped;
}

void TRecordingWriter::addRecord(const std::string& record, bool frame) {
  _raw += record;
  if (!frame) return;
  // A chunk ends with a frame: a second of them, or fewer that hold a lot of input.
  if (++_framesInChunk >= FRAMES_PER_CHUNK || _raw.size() >= WRITER_CHUNK_RAW_BYTES) {
    writeChunk();
  }
}

void TRecordingWriter::writeChunk() {
  const int frames = _framesInChunk;
  _framesInChunk = 0;
  if (_raw.empty()) return;
  if (_failed || !_file) {
    _raw.clear();
    return;
  }
  uLongf packed = compressBound(static_cast<uLong>(_raw.size()));
  std::string chunk(CHUNK_HEAD_BYTES + packed, '\0');
  if (compress2(reinterpret_cast<Bytef*>(chunk.data()) + CHUNK_HEAD_BYTES, &packed,
                reinterpret_cast<const Bytef*>(_raw.data()), static_cast<uLong>(_raw.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    fail("cannot compress");
    return;
  }
  chunk.resize(CHUNK_HEAD_BYTES + packed);
  std::string lengths;
  PutU32(lengths, static_cast<std::uint32_t>(packed));
  PutU32(lengths, static_cast<std::uint32_t>(_raw.size()));
  PutU32(lengths, Crc(_raw));
  chunk.replace(0, CHUNK_HEAD_BYTES, lengths);
  const std::size_t raw = _raw.size();
  _raw.clear();
  // Flushed at once: what is on the disk is a whole recording up to this chunk.
  if (std::fwrite(chunk.data(), 1, chunk.size(), _file) != chunk.size() ||
      std::fflush(_file) != 0) {
    fail(std::strerror(errno));
    return;
  }
  _bytesInFile += static_cast<long>(chunk.size());
  _rawWritten += raw;
  _framesInFile += frames;
}

void TRecordingWriter::fail(const char* what) {
  if (!_failed) {
    // A chunk written in part is cut away: the file ends with its last whole chunk, as a
    // crash between two chunks would leave it.
    if (_file) {
      // Should the cut fail too, a reader still stops before the part of a chunk.
      [[maybe_unused]] const int cut = ftruncate(fileno(_file), _bytesInFile);
    }
    std::fprintf(stderr,
                 "starwrack: recording to %s stopped: %s; it keeps its first %d frames\n",
                 _partPath.c_str(), what, _framesInFile);
  }
  _failed = true;
  _stopped = true;
  _raw.clear();
  _framesInChunk = 0;
}

void TRecordingWriter::stop(const char* why) {
  if (_stopped) return;
  // The frames kept so far go to the disk now; the file stays as a crash would leave it.
  writeChunk();
  if (_failed) return;
  std::fprintf(stderr, "starwrack: recording to %s stopped after %d frames: %s\n",
               _partPath.c_str(), _frames, why);
  _stopped = true;
}

bool TRecordingWriter::finish() {
  if (!_file) return false;
  if (!_stopped) {
    std::string end(1, END);
    PutVarint(end, static_cast<std::uint64_t>(_frames));
    addRecord(end, false);
    writeChunk();
    _endWritten = !_failed;
  }
  if (!_failed && fsync(fileno(_file)) != 0) fail(std::strerror(errno));
  const int closed = std::fclose(_file);
  _file = nullptr;
  if (closed != 0) fail(std::strerror(errno));
  // Renamed while still locked: a copy that opened the part file meanwhile learns, once it
  // holds the lock, that the file it opened is no longer the part file.
  const bool renamed = !_stopped && RenameFile(_partPath, _path);
  unlock();
  if (_stopped) return false;
  if (!renamed) {
    std::fprintf(stderr, "starwrack: the recording stays in %s: it cannot become %s\n",
                 _partPath.c_str(), _path.c_str());
    return false;
  }
  return true;
}

void TRecordingWriter::abandon() {
  if (!_file) return;
  std::fclose(_file);
  _file = nullptr;
  DeleteFile(_partPath);
  unlock();
}
