#include "screens/HighScore.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "app/Globals.h"
#include "platform/loop/Clock.h"
#include "base/DegreeMath.h"
#include "platform/files/FileLock.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "base/Random.h"
#include "render/StarField.h"
#include "render/VectorText.h"
#include "screens/GInput.h"
#include "screens/HighScoreSettings.h"
#include "screens/RC4.h"

namespace {

constexpr int TABLE_SIZE = 10;
constexpr std::size_t NAME_LENGTH = 3;

using Names = std::array<std::string, TABLE_SIZE>;
using Values = std::array<int, TABLE_SIZE>;

// How a joystick enters the name, centred under the table while one is plugged in: a pad by
// the places of its buttons, a raw joystick by its fire button and its first.
void DrawJoystickHint() {
  bool any = false;
  bool pad = false;
  for (int port = 0; port < MAX_JOYSTICKS; ++port) {
    any = any || JoyPresent(port);
    pad = pad || Input().joyIsController(port);
  }
  if (!any) return;
  constexpr float SCALE = 0.6f;
  const char* hint = pad ? "UP/DOWN LETTER    A NEXT    B BACK    START DONE"
                         : "UP/DOWN LETTER    FIRE NEXT    LEFT BACK    BUTTON 1 DONE";
  DrawVectorText(hint, -VectorTextWidth(hint, SCALE) / 2, 285, SCALE, SCALE);
}

// Start-up leaves every name empty until the file has been read.
bool TableIsBlank() {
  for (int i = 0; i < TABLE_SIZE; ++i) {
    if (!scoreNames[i].empty() || scoreValues[i] != 0) return false;
  }
  return true;
}

// The plain text of a table: per entry the name, the score's digits and a zero byte.
std::string TableText(const Names& names, const Values& values) {
  std::string text;
  for (int i = 0; i < TABLE_SIZE; ++i) {
    // A record's name is always three bytes; a shorter name (read from a truncated file) is
    // filled up, so that the records after it stay in step when the file is read again.
    std::string name = names[i].substr(0, NAME_LENGTH);
    name.append(NAME_LENGTH - name.size(), '_');
    text += name;
    text += std::to_string(values[i]);
    text += '\0';
  }
  return text;
}

// A table from its plain text; names and scores beyond the text's end are empty and 0.
void ReadTableText(const std::string& text, Names& names, Values& values) {
  std::size_t p = 0;
  for (int i = 0; i < TABLE_SIZE; ++i) {
    names[i] = p < text.size() ? text.substr(p, NAME_LENGTH) : std::string();
    p += NAME_LENGTH;
    // The digits are not checked, and a long run wraps around in 32 bits as the file's writer
    // would have it; unsigned arithmetic keeps the wrap-around well defined.
    std::uint32_t value = 0;
    while (p < text.size() && text[p] != '\0') {
      const auto code = static_cast<unsigned char>(text[p]);
      value = value * 10u + (static_cast<std::uint32_t>(code) - 48u);
      ++p;
    }
    values[i] = static_cast<std::int32_t>(value);
    ++p;  // past the terminator
  }
}

// Moves the entries from index down by one, the last dropping out.
void MakeRoomAt(Names& names, Values& values, int index) {
  for (int i = TABLE_SIZE - 1; i > index; --i) {
    names[i] = names[i - 1];
    values[i] = values[i - 1];
  }
}

// Puts a score in at the place it earns (below equal scores); false when it earns none.
bool InsertEntry(Names& names, Values& values, const std::string& name, int value) {
  for (int i = 0; i < TABLE_SIZE; ++i) {
    if (value > values[i]) {
      MakeRoomAt(names, values, i);
      names[i] = name;
      values[i] = value;
      return true;
    }
  }
  return false;
}

// The table a file holds: a missing file holds the default table, an unreadable one none (false).
bool TableIn(const TableBytes& stored, Names& names, Values& values) {
  switch (stored.kind) {
    case TableBytes::Kind::Missing:
      names.fill("AAA");
      values.fill(0);
      return true;
    case TableBytes::Kind::Readable:
      ReadTableText(RC4(stored.bytes, HIGHSCORE_CIPHER_KEY), names, values);
      return true;
    case TableBytes::Kind::Unreadable:
      break;
  }
  return false;
}

// The lock beside the file that a link leads to, where that file is replaced.
std::string LockPathOf(const std::string& file) {
  return FollowLinks(file) + std::string(HIGHSCORE_LOCK_SUFFIX);
}

// A replay writes nothing, so it has nothing to report.
void ReportUnsaved(const std::string& why) {
  if (scoreSaveReported || scoreMemory) return;
  scoreSaveReported = true;
  std::fprintf(stderr,
               "starwrack: the high-score table cannot be saved (%s); the game goes on with the "
               "table in memory\n",
               why.c_str());
}

}  // namespace

THighScore::THighScore() = default;
THighScore::~THighScore() = default;

void THighScore::initScoreTable() {
  scoreNames.fill("AAA");
  scoreValues.fill(0);
}

void THighScore::convertTableToString() { SingleString = TableText(scoreNames, scoreValues); }

void THighScore::convertStringToTable() { ReadTableText(SingleString, scoreNames, scoreValues); }

void THighScore::RC4SingleString() { SingleString = RC4(SingleString, HIGHSCORE_CIPHER_KEY); }

void THighScore::ReadFromFile() {
  SingleString.clear();
  if (!HighScoreFile) return;
  const long size = HighScoreFile->Size();
  if (size > 0) SingleString = HighScoreFile->ReadString(size);
}

bool THighScore::LoadFile() {
  takeNewEntry();
  const auto before = std::make_pair(scoreNames, scoreValues);
  TTableReads* reads = TableReads();
  TableRead recorded;
  bool loaded = false;
  if (reads && reads->recordedTableRead(recorded)) {
    // A replay: the file as the recorded run found it here, which the table in memory stands
    // for from now on.
    if (scoreMemory) *scoreMemory = recorded.found;
    loaded = LoadFromBytes(recorded.found, before);
  } else if (scoreMemory) {
    loaded = LoadFromMemory(before);
  } else {
    TableBytes found;
    loaded = LoadFromFile(before, found);
    if (reads) reads->tableRead(TableRead{found});
  }
  if (!loaded) return false;
  // What this run could not store yet is still its table.
  for (const Entry& entry : _unstored) {
    InsertEntry(scoreNames, scoreValues, entry.name, entry.value);
  }
  return true;
}

// Only a missing file may be created with the default table, and only a regular file is read:
// whatever else stands under the name (a folder, a file we may not read) is left alone.
bool THighScore::LoadFromFile(const TableSnapshot& before, TableBytes& found) {
  // No file name: the table is kept in memory only.
  const FileKind kind = scoreFile.empty() ? FileKind::Other : KindOfFile(scoreFile);
  if (kind == FileKind::Regular) HighScoreFile = ReadFile(scoreFile);
  if (!HighScoreFile && kind == FileKind::Missing) {
    // Two copies starting at once: one writes the default table and the other reads it; neither
    // writes it over a table that the other has stored meanwhile.
    const TFileLock lock(LockPathOf(scoreFile));
    if (!lock.busy() && KindOfFile(scoreFile) == FileKind::Missing) {
      initScoreTable();
      writeTable();
    }
    if (KindOfFile(scoreFile) == FileKind::Regular) HighScoreFile = ReadFile(scoreFile);
  }
  if (!HighScoreFile) {
    const bool missing = !scoreFile.empty() && KindOfFile(scoreFile) == FileKind::Missing;
    found = TableBytes{missing ? TableBytes::Kind::Missing : TableBytes::Kind::Unreadable, {}};
    return LoadFromBytes(found, before);
  }
  ReadFromFile();
  CloseStream(HighScoreFile);
  found = TableBytes{TableBytes::Kind::Readable, SingleString};
  return LoadFromBytes(found, before);
}

bool THighScore::LoadFromMemory(const TableSnapshot& before) {
  // The same steps as with the file, so that a replay finds the table as the recording did.
  if (scoreMemory->kind == TableBytes::Kind::Missing) {
    initScoreTable();
    writeTable();
  }
  return LoadFromBytes(*scoreMemory, before);
}

bool THighScore::LoadFromBytes(const TableBytes& found, const TableSnapshot& before) {
  if (found.kind != TableBytes::Kind::Readable) {
    // Nothing to read: the table stays as it was, which at start-up means the default table.
    scoreNames = before.first;
    scoreValues = before.second;
    if (TableIsBlank()) initScoreTable();
    return false;
  }
  SingleString = found.bytes;
  RC4SingleString();
  convertStringToTable();
  return true;
}

bool THighScore::saveFile() {
  if (scoreMemory || scoreFile.empty()) return writeTable();
  const TFileLock lock(LockPathOf(scoreFile));
  if (lock.busy()) {
    ReportUnsaved(scoreFile + " is kept locked by another copy of the game");
    return false;
  }
  return writeTable();
}

bool THighScore::writeTable() {
  convertTableToString();
  RC4SingleString();
  if (scoreMemory) {
    if (scoreMemory->kind == TableBytes::Kind::Unreadable) return false;
    *scoreMemory = TableBytes{TableBytes::Kind::Readable, SingleString};
    return true;
  }

  // A file that stands there but cannot be read may hold the player's table: keep it.
  const FileKind kind = scoreFile.empty() ? FileKind::Other : KindOfFile(scoreFile);
  std::string error;
  if (scoreFile.empty()) {
    error = "no file is named for it";
  } else if (kind == FileKind::Other) {
    error = scoreFile + " is not a file the table can be kept in";
  } else if (kind == FileKind::Regular && !ReadFile(scoreFile)) {
    error = scoreFile + " cannot be read";
  } else if (ReplaceFile(scoreFile, SingleString, &error)) {
    return true;
  }
  ReportUnsaved(error);
  return false;
}

TableBytes THighScore::storedNow() const {
  if (scoreMemory) return *scoreMemory;
  if (scoreFile.empty()) return TableBytes{TableBytes::Kind::Unreadable, {}};
  return ReadTableBytes(scoreFile);
}

bool THighScore::storeNewEntries() {
  takeNewEntry();
  if (_unstored.empty()) return true;  // a visit that added no score leaves the file alone
  TTableReads* reads = TableReads();
  TableRead read;
  // A replay stores into the table as the recorded run found the file here, and fails where
  // that run failed to write.
  const bool replayed = reads && reads->recordedTableRead(read);
  // What this store found and did, for a recording; told however the store ends.
  const auto tell = [&] {
    if (reads && !replayed) reads->tableRead(read);
  };
  std::optional<TFileLock> lock;
  if (replayed) {
    if (scoreMemory) *scoreMemory = read.found;
  } else {
    if (!scoreMemory && !scoreFile.empty()) {
      lock.emplace(LockPathOf(scoreFile));
      if (lock->busy()) {
        ReportUnsaved(scoreFile + " is kept locked by another copy of the game");
        read.found = TableBytes{TableBytes::Kind::Unreadable, {}};
        tell();
        return false;
      }
    }
    // Another copy may have stored scores since this one read the file: they stay.
    read.found = storedNow();
  }
  TableSnapshot stored;
  if (!TableIn(read.found, stored.first, stored.second)) {
    ReportUnsaved(scoreFile.empty() ? "no file is named for it" : scoreFile + " cannot be read");
    tell();
    return false;
  }
  TableSnapshot merged = stored;
  for (const Entry& entry : _unstored) {
    InsertEntry(merged.first, merged.second, entry.name, entry.value);
  }
  scoreNames = merged.first;
  scoreValues = merged.second;
  // Scores that no longer earn a place there change nothing.
  if (merged != stored) {
    if (!replayed) {
      read.writeFailed = !writeTable();
    } else if (!read.writeFailed) {
      writeTable();
    }
  }
  tell();
  if (read.writeFailed) return false;
  _unstored.clear();
  return true;
}

void THighScore::takeNewEntry() {
  if (_newRow < 0) return;
  _unstored.push_back(Entry{scoreNames[_newRow], scoreValues[_newRow]});
  _newRow = -1;
}

bool THighScore::CheckHighScore(int value, int index) {
  if (index < 0 || index >= TABLE_SIZE) return false;
  return value > scoreValues[index];
}

int THighScore::findLowerScore() const {
  // A damaged or foreign file can hold scores below 0; a game that scored nothing still earns
  // no place, or the table would ask for a name after every such game and on every visit.
  if (score <= 0) return 0;
  for (int place = 1; place <= TABLE_SIZE; ++place) {
    if (CheckHighScore(score, place - 1)) return place;
  }
  return 0;
}

void THighScore::insertScore(int place) {
  if (place < 1 || place > TABLE_SIZE) return;
  // An entry still waiting to be stored keeps the name it has now.
  takeNewEntry();
  MakeRoomAt(scoreNames, scoreValues, place - 1);
  scoreValues[place - 1] = score;
  _newRow = place - 1;
}

void THighScore::Init() {
  if (_lowerScoreFound == 0) {
    _lowerScoreFound = findLowerScore();
    if (_lowerScoreFound > 0) {
      _scoreDone = false;
      _done = false;
      _Text = TGInput::Create(-140, _lowerScoreFound * 35 - 100, "");
      insertScore(_lowerScoreFound);
    }
  }
  if (_lowerScoreFound == 0) _startTime = MilliSecs();
}

void THighScore::finishEntry() {
  if (_lowerScoreFound >= 1 && _lowerScoreFound <= TABLE_SIZE && !_scoreDone) {
    scoreNames[_lowerScoreFound - 1] = _Text ? _Text->finishedText()
                                               : std::string(TGInput::MAX_LENGTH, '_');
  }
  _lowerScoreFound = 0;
  _done = true;
  _scoreDone = true;
  _Text.reset();
}

bool THighScore::finishAndSave() {
  finishEntry();
  return storeNewEntries();
}

void THighScore::updateStarfield() {
  if (!starField) return;
  starField->_rotate();
  starField->_setDir(0, 0, -0.01f, 1);
  starField->draw();
}

void THighScore::drawTable(float titleScale) {
  DrawVectorText("HIGH SCORE", -160, -150, titleScale, titleScale);
  for (int i = 1; i <= TABLE_SIZE; ++i) {
    const float y = static_cast<float>(35 * i - 100);
    const float rowScale = static_cast<float>(1 + 0.1 * Cos(_xscale * i));
    if (i != _lowerScoreFound) DrawVectorText(scoreNames[i - 1], -140, y, rowScale, 1);
    DrawVectorText(std::to_string(scoreValues[i - 1]), 10, y, rowScale, 1);
  }
  if (!_done && _lowerScoreFound > 0 && _Text) {
    DrawJoystickHint();
    _done = _Text->Update();
  }
  if (_done && !_scoreDone) {
    if (_lowerScoreFound >= 1 && _lowerScoreFound <= TABLE_SIZE && _Text) {
      scoreNames[_lowerScoreFound - 1] = _Text->text;
    }
    _lowerScoreFound = 0;
    _scoreDone = true;
    _startTime = MilliSecs();
  }
}

void THighScore::renderStuff() {
  _xscale = std::fmod(_xscale + 1.0f, 360.0f);
  const float titleScale = static_cast<float>(1.5 + 0.1 * Cos(_xscale));

  SetColor(255, 250, 250);
  SetBlend(MASKBLEND);
  SetAlpha(0.8f);
  drawTable(titleScale);

  // The glow: the same lettering again, wide and faint, flickering from frame to frame.
  SetBlend(LIGHTBLEND);
  SetAlpha(static_cast<float>(Rnd(0.1, 0.4)));
  SetLineWidth(5);
  drawTable(titleScale);

  SetBlend(MASKBLEND);
  SetAlpha(1);
  SetLineWidth(1);
}
