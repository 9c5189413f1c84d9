/*
 * Drives the real game from the outside. XvfbServer starts a private X server and reports its
 * display. GameProcess forks the game onto that display with its own config folder, then pokes it
 * through xdotool commands run by the shell. The screenshot checks read a PNG of the screen with
 * libpng and count pixels of given colours in fixed rectangles of an 800x600 frame. Children are
 * reaped by their owners' destructors or by GameProcess's status polling, which keeps the exit
 * status so later calls can still report it.
 */
#include "support/EndToEnd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include "replay/Recording.h"
#include "support/ScratchFolder.h"
#include "support/ScreenShot.h"

namespace {

using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time cannot stretch or cut short a wait.
int ElapsedMs(Clock::time_point since) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

XvfbServer::XvfbServer(const std::string& screen) {
  // With -displayfd, Xvfb writes its display number to the pipe's write end, and the parent reads
  // it there.
  int fds[2];
  if (pipe(fds) != 0) return;
  _pid = fork();
  if (_pid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    // Reached only when Xvfb could not be executed; _exit skips the atexit handlers and stdio
    // buffers the child shares with the test process.
    _exit(127);
  }
  // The parent drops its copy of the write end; otherwise a server that died before writing would
  // leave the read below blocked instead of seeing end of file.
  close(fds[1]);
  if (_pid < 0) {
    close(fds[0]);
    return;
  }
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  // Bytes are read one at a time up to the newline; an empty result, on end of file or error,
  // leaves _display empty, so ok() is false.
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) _display = ":" + number;
}

XvfbServer::~XvfbServer() {
  // Reaping after SIGTERM keeps the server from lingering as a zombie.
  if (_pid > 0) {
    ::kill(_pid, SIGTERM);
    int status = 0;
    waitpid(_pid, &status, 0);
  }
}

GameProcess::GameProcess(const std::string& display, const std::string& workDir,
                         const std::vector<std::string>& extraEnv,
                         const std::vector<std::string>& args, const std::string& outputFile,
                         const std::string& binaryPath, const std::string& stderrPath)
    : _display(display) {
  // With no binary named and STARWRACK_BINARY unset, nothing starts: _pid stays -1 and every later
  // call sees no running game.
  std::string binary = binaryPath.empty() ? Env("STARWRACK_BINARY") : binaryPath;
  if (binary.empty()) return;
  _pid = fork();
  if (_pid == 0) {
    // Setup failures in the child exit with 126 and a failed exec with 127, so waitExit shows
    // which step went wrong.
    if (chdir(workDir.c_str()) != 0) _exit(126);
    if (!outputFile.empty()) {
      const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
      close(out);
    }
    if (!stderrPath.empty() && !std::freopen(stderrPath.c_str(), "w", stderr)) _exit(126);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // This is set before extraEnv is applied, so an entry there can still move XDG_CONFIG_HOME; an
    // entry without '=' is skipped.
    setenv("XDG_CONFIG_HOME", (workDir + "/config").c_str(), 1);
    for (const std::string& entry : extraEnv) {
      auto eq = entry.find('=');
      if (eq != std::string::npos) setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
    std::vector<char*> argv{binary.data()};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
}

GameProcess::~GameProcess() { kill(); }

int GameProcess::run(const std::string& command) {
  // DISPLAY is set for this one command and its output dropped; the result is system's wait
  // status, 0 only for a command that exited with 0.
  std::string full = "DISPLAY=" + _display + " " + command + " >/dev/null 2>&1";
  return std::system(full.c_str());
}

// Polls every 50 ms and gives up at once when the game has exited, so a crash at startup does not
// cost the whole timeout.
bool GameProcess::waitForWindow(int timeoutMs) {
  auto start = Clock::now();
  while (ElapsedMs(start) < timeoutMs) {
    if (!running()) return false;
    if (run("xdotool search --onlyvisible --name '^STARWRACK$'") == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool GameProcess::key(const std::string& keyName) {
  // windowfocus --sync waits until the window holds the focus, so the key does not go to whatever
  // had it before.
  return run("xdotool search --name '^STARWRACK$' windowfocus --sync key --delay 60 " + keyName) == 0;
}

bool GameProcess::keyDown(const std::string& keyName) {
  return run("xdotool search --name '^STARWRACK$' windowfocus --sync keydown " + keyName) == 0;
}

bool GameProcess::keyUp(const std::string& keyName) {
  return run("xdotool search --name '^STARWRACK$' windowfocus --sync keyup " + keyName) == 0;
}

bool GameProcess::type(const std::string& text) {
  return run("xdotool search --name '^STARWRACK$' windowfocus --sync type --delay 80 '" + text +
             "'") == 0;
}

bool GameProcess::requestClose() {
  std::string tool = Env("STARWRACK_X11CLOSE");
  // False without sending anything unless STARWRACK_X11CLOSE names a tool; the tool gets the
  // window's title.
  return !tool.empty() && run(tool + " STARWRACK") == 0;
}

bool GameProcess::screenshot(const std::string& path) {
  return SaveScreen(_display, path);
}

bool GameProcess::running() {
  // Once the child is reaped, its status is kept here, because a second waitpid on the same pid
  // would fail and lose the exit; a failing waitpid also gives false.
  if (_pid <= 0 || _exited) return false;
  int status = 0;
  pid_t r = waitpid(_pid, &status, WNOHANG);
  if (r == _pid) {
    _exited = true;
    _status = status;
    return false;
  }
  return r == 0;
}

// Polls running() every 10 ms; a timeout gives -1, the value of STILL_RUNNING.
int GameProcess::waitExit(int timeoutMs) {
  auto start = Clock::now();
  while (running()) {
    if (ElapsedMs(start) >= timeoutMs) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A game that never started, or could not be waited for, is also reported as STILL_RUNNING.
  if (!_exited) return STILL_RUNNING;
  if (!WIFEXITED(_status)) return KILLED_BY_SIGNAL;
  return WEXITSTATUS(_status);
}

int GameProcess::endSignal() const {
  return _exited && WIFSIGNALED(_status) ? WTERMSIG(_status) : 0;
}

void GameProcess::signal(int sig) {
  if (running()) ::kill(_pid, sig);
}

void GameProcess::kill() {
  // SIGKILL cannot be caught, so the blocking waitpid that follows returns; its status is kept for
  // waitExit and endSignal.
  if (running()) {
    ::kill(_pid, SIGKILL);
    waitpid(_pid, &_status, 0);
    _exited = true;
  }
}

std::string CommandOutput(const std::string& display, const std::string& command) {
  std::string text;
  // The shell sends errors to /dev/null, so only standard output is gathered; a failed popen gives
  // the empty string.
  FILE* pipe = popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  pclose(pipe);
  return text;
}

// argv is taken by value so the child can hand execvp non-const pointers into its own strings;
// execvp searches PATH, and a failed exec ends the child with 127.
DisplayProgram::DisplayProgram(const std::string& display, std::vector<std::string> argv) {
  _pid = fork();
  if (_pid == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
}

DisplayProgram::~DisplayProgram() {
  if (_pid > 0) {
    ::kill(_pid, SIGTERM);
    int status = 0;
    waitpid(_pid, &status, 0);
  }
}

WindowManager::WindowManager(const std::string& display)
    : _display(display), _program(display, {"openbox", "--sm-disable"}) {}

bool WindowManager::waitUntilRunning(int timeoutMs) {
  // The root window's property holds a window id only once a window manager has claimed the
  // screen; a program that never started gives false at once.
  return _program.started() && WaitFor(timeoutMs, [this] {
           return CommandOutput(_display, "xprop -root _NET_SUPPORTING_WM_CHECK")
                      .find("window id") != std::string::npos;
         });
}

std::string GameWindow(const std::string& display) {
  // xdotool prints one id per line; only the first is taken, and no output leaves the id empty.
  std::istringstream ids(
      CommandOutput(display, "xdotool search --onlyvisible --name '^STARWRACK$'"));
  std::string id;
  ids >> id;
  return id;
}

Geometry WindowGeometry(const std::string& display, const std::string& window) {
  Geometry g;
  std::istringstream lines(CommandOutput(display, "xwininfo -id " + window));
  std::string line;
  // For a line holding the label, stoi reads the number after it, skipping spaces: "  Width: 800"
  // sets w to 800. A label never seen leaves its field at the default.
  auto value = [&line](const char* label, int& out) {
    const auto at = line.find(label);
    if (at != std::string::npos) out = std::stoi(line.substr(at + std::string(label).size()));
  };
  while (std::getline(lines, line)) {
    value("Absolute upper-left X:", g.x);
    value("Absolute upper-left Y:", g.y);
    value("Width:", g.w);
    value("Height:", g.h);
  }
  return g;
}

TempDir::TempDir() {
  // mkdtemp replaces the XXXXXX in place and creates the folder; when it fails, _path stays empty
  // and the destructor does nothing.
  std::string pattern = (std::filesystem::temp_directory_path() / "starwrack-XXXXXX").string();
  if (mkdtemp(pattern.data())) _path = pattern;
}

TempDir::~TempDir() {
  if (_path.empty()) return;
  // Every filesystem call here takes an error_code, so the destructor never throws.
  std::error_code ignored;
  // Folders made read-only by a test must become writable again before they can go.
  for (auto& entry : std::filesystem::recursive_directory_iterator(_path, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::permissions(_path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(_path, ignored);
}

namespace {

// Calls visit(r, g, b) for every pixel of the rectangle inside the picture; false when the file
// cannot be read.
bool ForEachPixel(const std::string& pngPath, int x, int y, int w, int h,
                  const std::function<void(int, int, int)>& visit) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, pngPath.c_str())) return false;
  // The format is set after the header is read, so pixels come out as three bytes each whatever
  // the file stores; a row stride of 0 means packed rows.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
  const int width = static_cast<int>(image.width);
  const int height = static_cast<int>(image.height);
  // The rectangle is clipped to the picture. With x 790 and w 20 on an 800-wide picture, only
  // columns 790 to 799 are visited, and a negative x or y starts at 0.
  for (int row = std::max(y, 0); row < y + h && row < height; ++row) {
    for (int col = std::max(x, 0); col < x + w && col < width; ++col) {
      // Pixel (col, row) starts at byte (row * width + col) * 3; the size_t cast keeps the product
      // out of int.
      const unsigned char* p = &pixels[(static_cast<size_t>(row) * width + col) * 3];
      visit(p[0], p[1], p[2]);
    }
  }
  return true;
}

}  // namespace

namespace {
const char* const KEPT_TEXT = "a file of the player's";
}  // namespace

// The link points to "kept" in the same folder, so a write that followed it would change "kept".
// The returned names are the recordings without ".part".
std::vector<BlockedPart> MakeBlockedParts(const TempDir& dir) {
  WriteWholeFile(dir.file("kept"), KEPT_TEXT);
  EXPECT_EQ(mkfifo(dir.file("fifo.rec.part").c_str(), 0600), 0);
  std::filesystem::create_symlink("kept", dir.file("link.rec.part"));
  std::filesystem::create_directory(dir.file("folder.rec.part"));
  return {{"fifo.rec", "is not a regular file"},
          {"link.rec", "is a link"},
          {"folder.rec", "is not a regular file"}};
}

void ExpectBlockedPartsUntouched(const TempDir& dir) {
  EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo.rec.part")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.rec.part")));
  EXPECT_EQ(ReadWholeFile(dir.file("kept")), KEPT_TEXT);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.rec.part")));
}

bool WaitFor(int timeoutMs, const std::function<bool()>& done) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Polls every 50 ms, then asks once more after the deadline, so a condition that came true
  // during the last sleep still counts.
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

bool WaitForScreen(GameProcess& game, const std::string& pngPath,
                   const std::function<bool(const std::string& pngPath)>& shows, int timeoutMs) {
  const auto start = Clock::now();
  for (;;) {
    // A screenshot is tried before the time is checked, so even a timeout of 0 gets one look; a
    // failed screenshot just waits for the next try.
    if (game.screenshot(pngPath) && shows(pngPath)) return true;
    if (ElapsedMs(start) > timeoutMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

bool PressOnTheTitle(GameProcess& game, const std::string& key, const std::string& shotPath,
                     const std::function<bool(const std::string& pngPath)>& shows) {
  // The game takes a key at its next frame: a title still there this long after the press had
  // come back, or never took it.
  constexpr int PRESS_AGAIN_AFTER_MS = 5000;
  const auto start = Clock::now();
  auto pressedAt = start;
  bool pressed = false;
  while (ElapsedMs(start) <= 2 * TITLE_COMES_BACK_MS) {
    if (game.screenshot(shotPath)) {
      if (shows(shotPath)) return true;
      // A press is made only while the title shows, and repeated only PRESS_AGAIN_AFTER_MS after
      // the last one, so a press still on its way is not doubled.
      if (ShowsTitle(shotPath) && (!pressed || ElapsedMs(pressedAt) > PRESS_AGAIN_AFTER_MS)) {
        if (!game.key(key)) return false;
        pressed = true;
        pressedAt = Clock::now();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

void StartWave(GameProcess& game, const TempDir& dir) {
  // A failed ASSERT returns from this function only; the caller's test goes on unless it checks
  // for a fatal failure.
  ASSERT_TRUE(PressOnTheTitle(game, "space", dir.file("intro.png"), ShowsWaveIntro))
      << "Space on the title did not lead to the wave's intro; "
      << DescribeScreen(dir.file("intro.png"));
  // Guards against a hang only: a starved game runs its clock behind the wall's (a long frame
  // catches up a few steps, not all), and the intro gives way by itself after five seconds of it.
  ASSERT_TRUE(game.key("space"));
  ASSERT_TRUE(WaitForScreen(game, dir.file("wave.png"), ShowsHud, 60000))
      << "Space on the intro did not start the wave; " << DescribeScreen(dir.file("wave.png"));
}

// How long the replay of a recording may take to end: a guard against a hang only. A replay
// keeps the recorded pace, so it lasts at least as long as the recorded run did, which on a
// loaded machine is longer than its frames at 85 a second; and it shows every frame, which on
// a loaded machine comes slower again: the sanitizer build's replays took twice their recorded
// time beside the other tests here, and more than four times with six of them sharing one
// processor. Eight times leaves room for a machine four times slower.
int ReplayLimitMs(const std::string& recording) {
  Recording played;
  std::string error;
  // An unreadable or empty recording gets a flat 60 s.
  if (!ReadRecordingFile(recording, played, error) || played.frames.empty()) return 60000;
  const std::int64_t recordedMs = played.frames.back().clockMs - played.frames.front().clockMs;
  // Example: 850 frames over 12000 ms of recorded clock give framesMs 10000, so the limit is 12000
  // * 8 + 20000 = 116000 ms.
  const std::int64_t framesMs = static_cast<std::int64_t>(played.frames.size()) * 1000 / 85;
  return static_cast<int>(std::max(recordedMs, framesMs) * 8 + 20000);
}

std::string RunSummary(const std::string& output, const std::string& verb) {
  static const std::regex line("^(recorded|replayed) ([0-9]+ frames, score -?[0-9]+, "
                               "state [0-9a-f]{16})\n$");
  std::smatch match;
  // regex_match must cover the whole output, so any other line, or a missing final newline, gives
  // the empty answer; group 2 is all that follows the verb and its space.
  if (!std::regex_match(output, match, line) || match[1] != verb) return {};
  return match[2];
}

int FramesOnDisk(const std::string& path) {
  Recording recording;
  std::string error;
  // Any refusal by the parser counts as 0 frames.
  return ParseRecording(ReadWholeFile(path), recording, error)
             ? static_cast<int>(recording.frames.size())
             : 0;
}

bool TitleColour(int r, int g, int b) { return b > 120 && g < 60 && r + g + b > 150; }
bool HudRed(int r, int g, int b) { return r > 150 && g < 80 && b < 80; }

namespace {
bool White(int r, int g, int b) { return r > 180 && g > 180 && b > 180; }
bool ShieldGreen(int r, int g, int b) { return g > 150 && r < 100 && b < 100; }

// Where the screens' signs lie on the frame.
struct Area {
  int x, y, w, h;
};
// Rectangles in the coordinates of the 800x600 frame.
constexpr Area TITLE_LETTERING{0, 0, 800, 200};
constexpr Area INTRO_TEXT{150, 250, 500, 60};
constexpr Area BELOW_INTRO{0, 320, 800, 280};
constexpr Area HUD_LINE{0, 20, 800, 45};
constexpr Area SHIELD_BAR{200, 50, 150, 30};
constexpr Area WHOLE_FRAME{0, 0, 800, 600};

// An unreadable screenshot gives -1, which no "more than" test below passes.
int Count(const std::string& pngPath, const Area& a, bool (*test)(int, int, int)) {
  return CountPixels(pngPath, a.x, a.y, a.w, a.h, test);
}
}  // namespace

bool ShowsTitle(const std::string& pngPath) {
  return Count(pngPath, TITLE_LETTERING, TitleColour) > 500;
}

bool ShowsWaveIntro(const std::string& pngPath) {
  // Below the intro's line the stars light some 400 white pixels; the table's names, 2000 or
  // more.
  return Count(pngPath, INTRO_TEXT, White) > 300 && Count(pngPath, BELOW_INTRO, White) < 1200 &&
         Count(pngPath, WHOLE_FRAME, TitleColour) == 0;
}

bool ShowsHud(const std::string& pngPath) {
  return Count(pngPath, HUD_LINE, HudRed) > 300 && Count(pngPath, SHIELD_BAR, ShieldGreen) > 100;
}

std::string DescribeScreen(const std::string& pngPath) {
  // The one-pixel probe only tells whether the screenshot can be read.
  if (CountPixels(pngPath, 0, 0, 1, 1, White) < 0) return "no screenshot could be read";
  auto count = [&pngPath](const Area& a, bool (*test)(int, int, int)) {
    return std::to_string(Count(pngPath, a, test));
  };
  return "the last screenshot: title lettering " + count(TITLE_LETTERING, TitleColour) +
         " px, intro text " + count(INTRO_TEXT, White) + " px, white below it " +
         count(BELOW_INTRO, White) + " px, HUD red " + count(HUD_LINE, HudRed) +
         " px, shield green " + count(SHIELD_BAR, ShieldGreen) + " px, mean brightness " +
         std::to_string(MeanBrightness(pngPath, WHOLE_FRAME.x, WHOLE_FRAME.y, WHOLE_FRAME.w,
                                       WHOLE_FRAME.h));
}

double MeanBrightness(const std::string& pngPath, int x, int y, int w, int h) {
  double sum = 0;
  long count = 0;
  // Each pixel's brightness is the plain mean of its channels. A rectangle wholly outside the
  // picture visits no pixel and, like an unreadable file, gives -1.
  const bool read = ForEachPixel(pngPath, x, y, w, h, [&](int r, int g, int b) {
    sum += (r + g + b) / 3.0;
    ++count;
  });
  return read && count ? sum / count : -1;
}

int CountPixels(const std::string& pngPath, int x, int y, int w, int h,
                const std::function<bool(int r, int g, int b)>& test) {
  int count = 0;
  const bool read =
      ForEachPixel(pngPath, x, y, w, h, [&](int r, int g, int b) { count += test(r, g, b); });
  return read ? count : -1;
}

std::string PixelMask(const std::string& pngPath, int x, int y, int w, int h,
                      const std::function<bool(int r, int g, int b)>& test) {
  std::string mask;
  // Pixels arrive row by row, left to right, within the clipped rectangle, so two masks compare
  // only when taken of the same rectangle.
  const bool read = ForEachPixel(pngPath, x, y, w, h,
                                 [&](int r, int g, int b) { mask += test(r, g, b) ? '1' : '0'; });
  return read ? mask : std::string();
}

int PausedLetters(const std::string& pngPath, int x, int y) {
  // A 400x90 box at (200, 230) of the game's frame; yellow here means red and green above 200 and
  // blue below 80.
  return CountPixels(pngPath, x + 200, y + 230, 400, 90,
                     [](int r, int g, int b) { return r > 200 && g > 200 && b < 80; });
}
