// The real binary under a real window manager (openbox on Xvfb) when the player turns to another
// window while a wave's intro shows: the wave that follows begins paused and waits, however long,
// until the player is back and goes on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/EndToEnd.h"

namespace {

// What a command prints on its standard output, run on the display.
std::string Output(const std::string& display, const std::string& command) {
  std::string text;
  FILE* pipe = popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  pclose(pipe);
  return text;
}

std::string FirstWord(const std::string& text) {
  std::istringstream words(text);
  std::string word;
  words >> word;
  return word;
}

// A program of its own on a display (the window manager, another application's window),
// stopped when destroyed.
class Program {
 public:
  Program(const std::string& display, std::vector<std::string> argv) {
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
  ~Program() {
    if (_pid > 0) {
      kill(_pid, SIGTERM);
      int status = 0;
      waitpid(_pid, &status, 0);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool started() const { return _pid > 0; }

 private:
  pid_t _pid = -1;
};

// Where the game's 800x600 frame stands on the screen: the window's drawable area.
struct Place {
  int x = -1, y = -1;
};

Place WindowPlace(const std::string& display, const std::string& window) {
  Place place;
  std::istringstream lines(Output(display, "xwininfo -id " + window));
  std::string line;
  auto value = [&line](const char* label, int& out) {
    const auto at = line.find(label);
    if (at != std::string::npos) out = std::stoi(line.substr(at + std::string(label).size()));
  };
  while (std::getline(lines, line)) {
    value("Absolute upper-left X:", place.x);
    value("Absolute upper-left Y:", place.y);
  }
  return place;
}

// The yellow lettering of "PAUSED" across the middle of the frame: over 500 pixels; a wave in
// play shows some dozens such pixels there at most (a spark, a pickup passing).
constexpr int NOT_PAUSED_AT_MOST = 50;
int PausedLetters(const std::string& shot, Place frame) {
  return CountPixels(shot, frame.x + 200, frame.y + 230, 400, 90,
                     [](int r, int g, int b) { return r > 200 && g > 200 && b < 80; });
}

// The red lettering of the wave's line across the top ("ONE UP", "Shields", the time, the
// score): thousands of pixels in a wave, none on an intro.
int HudLetters(const std::string& shot, Place frame) {
  return CountPixels(shot, frame.x, frame.y + 20, 800, 55,
                     [](int r, int g, int b) { return r > 150 && g < 80 && b < 80; });
}

TEST(FocusEndToEnd, AWaveWhoseIntroLostTheFocusBeginsPausedAndWaitsForThePlayer) {
  XvfbServer x("1024x768x24");
  ASSERT_TRUE(x.ok());
  Program wm(x.display(), {"openbox", "--sm-disable"});
  ASSERT_TRUE(WaitFor(10000, [&] {
    return Output(x.display(), "xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
           std::string::npos;
  })) << "openbox does not start (scripts/install-deps.sh)";

  TempDir dir;
  GameProcess game(x.display(), dir.path(), {}, {"--window", "--seed", "3"});
  ASSERT_TRUE(game.waitForWindow(15000));
  const std::string window =
      FirstWord(Output(x.display(), "xdotool search --onlyvisible --name '^STARWRACK$'"));
  ASSERT_FALSE(window.empty());

  // Space on the title: "Prepare for Wave 1" shows for five seconds. Meanwhile the player turns
  // to another application, whose window takes the focus below the game's frame.
  ASSERT_TRUE(game.key("space"));
  Program elsewhere(x.display(), {"xmessage", "-geometry", "+0+700", "elsewhere"});
  ASSERT_TRUE(elsewhere.started());
  std::string other;
  ASSERT_TRUE(WaitFor(5000, [&] {
    other = FirstWord(Output(x.display(), "xdotool search --onlyvisible --class Xmessage"));
    return !other.empty();
  }));
  ASSERT_TRUE(WaitFor(5000, [&] {
    Output(x.display(), "xdotool windowactivate " + other);
    return FirstWord(Output(x.display(), "xdotool getwindowfocus")) == other;
  })) << "the other window never took the focus";
  const Place frame = WindowPlace(x.display(), window);
  ASSERT_GE(frame.x, 0);
  const std::string intro = dir.file("intro.png");
  ASSERT_TRUE(game.screenshot(intro));
  ASSERT_LT(HudLetters(intro, frame), 100) << "the wave began before the focus moved away";

  // Nobody is at the game: the intro runs out and the wave begins, paused.
  const std::string pausedFirst = dir.file("paused-first.png");
  ASSERT_TRUE(WaitForScreen(
      game, pausedFirst, [&](const std::string& s) { return PausedLetters(s, frame) > 500; },
      15000))
      << "the wave began without the player and is not paused";

  // Seconds on, nothing of it has moved: the wave's clock and the score stand where they stood.
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  const std::string pausedLater = dir.file("paused-later.png");
  ASSERT_TRUE(game.screenshot(pausedLater));
  EXPECT_GT(HudLetters(pausedLater, frame), 1000) << "the wave's line shows";
  EXPECT_EQ(MeanBrightness(pausedFirst, frame.x, frame.y, 800, 600),
            MeanBrightness(pausedLater, frame.x, frame.y, 800, 600));
  EXPECT_TRUE(game.running());

  // Back at the game (the key goes to its window), P goes on.
  ASSERT_TRUE(game.key("p"));
  const std::string goingOn = dir.file("going-on.png");
  EXPECT_TRUE(WaitForScreen(
      game, goingOn,
      [&](const std::string& s) { return PausedLetters(s, frame) <= NOT_PAUSED_AT_MOST; }, 5000))
      << "P did not go on";

  ASSERT_TRUE(game.requestClose());
  EXPECT_EQ(game.waitExit(15000), 0);
}

}  // namespace
