#include "screens/HighScore.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/Globals.h"
#include "platform/Clock.h"
#include "platform/DegreeMath.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "render/StarField.h"
#include "render/VectorText.h"
#include "screens/GInput.h"
#include "screens/HighScoreSettings.h"
#include "screens/RC4.h"

namespace {

constexpr int TABLE_SIZE = 10;
constexpr std::size_t NAME_LENGTH = 3;


enum class FileKind { Missing, Regular, Other };

// Only a missing file may be created with the default table, and only a regular file is read:
// whatever else stands under the name (a folder, a file we may not read) is left alone.
FileKind KindOf(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return FileKind::Missing;
  if (ec) return FileKind::Other;
  return status.type() == std::filesystem::file_type::regular ? FileKind::Regular
                                                              : FileKind::Other;
}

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

}  // namespace

THighScore::THighScore() = default;
THighScore::~THighScore() = default;

void THighScore::initScoreTable() {
  scoreNames.fill("AAA");
  scoreValues.fill(0);
}

void THighScore::convertTableToString() {
  SingleString.clear();
  for (int i = 0; i < TABLE_SIZE; ++i) {
    // A record's name is always three bytes; a shorter name (read from a truncated file) is
    // filled up, so that the records after it stay in step when the file is read again.
    std::string name = scoreNames[i].substr(0, NAME_LENGTH);
    name.append(NAME_LENGTH - name.size(), '_');
    SingleString += name;
    SingleString += std::to_string(scoreValues[i]);
    SingleString += '\0';
  }
}

void THighScore::convertStringToTable() {
  const std::string& text = SingleString;
  std::size_t p = 0;
  for (int i = 0; i < TABLE_SIZE; ++i) {
    scoreNames[i] = p < text.size() ? text.substr(p, NAME_LENGTH) : std::string();
    p += NAME_LENGTH;
    // The digits are not checked, and a long run wraps around in 32 bits as the file's writer
    // would have it; unsigned arithmetic keeps the wrap-around well defined.
    std::uint32_t value = 0;
    while (p < text.size() && text[p] != '\0') {
      const auto code = static_cast<unsigned char>(text[p]);
      value = value * 10u + (static_cast<std::uint32_t>(code) - 48u);
      ++p;
    }
    scoreValues[i] = static_cast<std::int32_t>(value);
    ++p;  // past the terminator
  }
}

void THighScore::RC4SingleString() { SingleString = RC4(SingleString, HIGHSCORE_CIPHER_KEY); }

void THighScore::ReadFromFile() {
  SingleString.clear();
  if (!HighScoreFile) return;
  const long size = HighScoreFile->Size();
  if (size > 0) SingleString = HighScoreFile->ReadString(size);
}

bool THighScore::LoadFile() {
  const auto before = std::make_pair(scoreNames, scoreValues);
  if (scoreMemory) return LoadFromMemory(before);
  // No file name: the table is kept in memory only.
  const FileKind kind = scoreFile.empty() ? FileKind::Other : KindOf(scoreFile);
  if (kind == FileKind::Regular) HighScoreFile = ReadFile(scoreFile);
  if (!HighScoreFile && kind == FileKind::Missing) {
    initScoreTable();
    if (saveFile()) HighScoreFile = ReadFile(scoreFile);
  }
  if (!HighScoreFile) {
    // Nothing to read: the table stays as it was, which at start-up means the default table.
    scoreNames = before.first;
    scoreValues = before.second;
    if (TableIsBlank()) initScoreTable();
    return false;
  }
  ReadFromFile();
  RC4SingleString();
  CloseStream(HighScoreFile);
  convertStringToTable();
  return true;
}

bool THighScore::LoadFromMemory(const TableSnapshot& before) {
  // The same steps as with the file, so that a replay finds the table as the recording did.
  if (scoreMemory->kind == TableBytes::Kind::Missing) {
    initScoreTable();
    saveFile();
  }
  if (scoreMemory->kind != TableBytes::Kind::Readable) {
    scoreNames = before.first;
    scoreValues = before.second;
    if (TableIsBlank()) initScoreTable();
    return false;
  }
  SingleString = scoreMemory->bytes;
  RC4SingleString();
  convertStringToTable();
  return true;
}

bool THighScore::saveFile() {
  convertTableToString();
  RC4SingleString();
  if (scoreMemory) {
    if (scoreMemory->kind == TableBytes::Kind::Unreadable) return false;
    *scoreMemory = TableBytes{TableBytes::Kind::Readable, SingleString};
    return true;
  }

  // A file that stands there but cannot be read may hold the player's table: keep it.
  const FileKind kind = scoreFile.empty() ? FileKind::Other : KindOf(scoreFile);
  if (kind == FileKind::Other) return false;
  if (kind == FileKind::Regular && !ReadFile(scoreFile)) return false;
  return ReplaceFile(scoreFile, SingleString);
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
  for (int i = TABLE_SIZE - 1; i >= place; --i) {
    scoreNames[i] = scoreNames[i - 1];
    scoreValues[i] = scoreValues[i - 1];
  }
  scoreValues[place - 1] = score;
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
  return saveFile();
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
