// Feeds arbitrary bytes to the game as "highscore.bin": the table is loaded and deciphered,
// converted, shown on the high-score screen with a name being entered (the stroke font draws
// every name, whatever its bytes), saved again and read back. The sanitizers catch bad reads and
// undefined arithmetic; the checks below catch a table that does not survive its own file.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Globals.h"
#include "platform/loop/Clock.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "base/Random.h"
#include "screens/GInput.h"
#include "screens/HighScore.h"
#include "screens/HighScoreSettings.h"

namespace {

const std::string FILE_NAME(HIGHSCORE_FILE_NAME);

VirtualClock fuzzClock{10000};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "highscore fuzz: %s\n", what);
  std::abort();
}

// Temporary files of saves left in the working folder.
bool TemporaryFilesLeft() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().extension() == ".tmp") return true;
  }
  return false;
}

std::string ReadFileBytes() {
  std::string bytes;
  std::FILE* file = std::fopen(FILE_NAME.c_str(), "rb");
  if (!file) Fail("cannot read the saved file");
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

void WriteFileBytes(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(FILE_NAME.c_str(), "wb");
  if (!file) Fail("cannot write the input file");
  if (size > 0 && std::fwrite(data, 1, size, file) != size) Fail("cannot write the input file");
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A private folder on a memory file system when there is one: every input is written, saved
  // with fsync and renamed, and a disk would make that the whole cost.
  std::error_code ec;
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                   ? std::filesystem::path("/dev/shm")
                                   : std::filesystem::temp_directory_path();
  std::string folder = (base / "starwrack-fuzz-XXXXXX").string();
  if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) Fail("no working folder");
  // The folder is removed again at exit; the table's files are all it ever holds.
  static const std::string created = folder;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(created, ignored);
  });

  // Drawing goes through the whole lettering code, without a display.
  SetGraphicsBackend(GraphicsBackend::Null);
  SetClock(&fuzzClock);
  SeedRnd(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteFileBytes(data, size);
  scoreNames.fill("");
  scoreValues.fill(0);
  Input().flushKeys();

  THighScore screen;
  if (!screen.LoadFile()) Fail("a regular file was not loaded");

  // A game's score that earns a place opens the name field; the file's first bytes are typed
  // into it, so that names of any bytes are entered as well as read.
  score = 5000;
  screen.Init();
  for (std::size_t i = 0; i < size && i < 4; ++i) Input().typeChar(data[i]);
  for (int frame = 0; frame < 3; ++frame) {
    fuzzClock.advance(500);
    screen.renderStuff();
  }
  if (!screen.finishAndSave()) Fail("the table was not saved");
  if (TemporaryFilesLeft()) Fail("a temporary file was left behind");

  const std::array<std::string, 10> names = scoreNames;
  const std::array<int, 10> values = scoreValues;
  // A table where the score earns no place is not written: it reads back as it was read.
  const bool written =
      ReadFileBytes() != std::string(reinterpret_cast<const char*>(data), size);
  scoreNames.fill("");
  scoreValues.fill(0);
  if (!THighScore().LoadFile()) Fail("the saved table was not loaded");
  if (!written) {
    if (scoreNames != names || scoreValues != values) Fail("an unwritten table changed");
    score = 0;
    return 0;
  }
  for (int i = 0; i < 10; ++i) {
    // Every name is stored as exactly three bytes.
    if (scoreNames[i].size() != 3) Fail("a saved name is not three bytes long");
    if (scoreNames[i] != (names[i] + "___").substr(0, 3)) Fail("a saved name changed");
    // A negative score (only a damaged file has one) is written with its sign, which the format
    // reads as a digit: only scores of 0 and more come back the same.
    if (values[i] >= 0 && scoreValues[i] != values[i]) Fail("a saved score changed");
  }
  score = 0;
  return 0;
}
