// The real binary under Xvfb: its window opens, it presents frames, and a close request ends it,
// also when it was started with a standard descriptor closed; and the same binary where there
// is no display at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "replay/Recording.h"
#include "support/EndToEnd.h"

namespace {

// A game without a display must end at once, not run on unseen. The bound leaves room for a
// loaded machine and, in the sanitizer build, for the check of the heap at exit.
#ifdef __SANITIZE_ADDRESS__
constexpr int CLOSE_LIMIT_MS = 15000;
#else
constexpr int CLOSE_LIMIT_MS = 5000;
#endif

// What a close request itself may take, from the request to the exit: the frame in hand is
// finished and the window, the sound and the driver are let go. About 190 ms here with two
// builds running beside it; a hang on the way out shows above the bound. The sanitizer build
// checks the heap at exit.
#ifdef __SANITIZE_ADDRESS__
constexpr int CLOSE_ITSELF_MS = 8000;
#else
constexpr int CLOSE_ITSELF_MS = 1500;
#endif

// Asks the game to close, by the window manager's request or SIGTERM, and expects it to end
// with exit code 0 within what a close may take.
void ExpectClosedPromptly(GameProcess& game, bool sigterm) {
  std::chrono::steady_clock::time_point asked;
  if (sigterm) {
    asked = std::chrono::steady_clock::now();
    game.signal(SIGTERM);
  } else {
    ASSERT_TRUE(game.requestClose());
    asked = std::chrono::steady_clock::now();
  }
  EXPECT_EQ(game.waitExit(CLOSE_ITSELF_MS + 15000), 0) << "signal " << game.endSignal();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - asked)
                      .count();
  EXPECT_LT(ms, CLOSE_ITSELF_MS) << "the close took " << ms << " ms";
}

// Runs the real binary in workDir as on a machine without a display: DISPLAY and
// WAYLAND_DISPLAY unset, no video driver named. Its stderr goes to errorsFile. The exit code, or
// -1 when it has not ended after timeoutMs (it is then killed); elapsedMs is how long it ran.
int RunWithoutADisplay(const std::string& workDir, const std::string& errorsFile,
                       const std::string& runtimeDir, int timeoutMs, int& elapsedMs) {
  const char* binary = std::getenv("STARWRACK_BINARY");
  if (!binary) return -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(workDir.c_str()) != 0) _exit(126);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The folder a login session has for its sockets. Without one the Wayland client library,
    // which looks there for a display, writes a complaint of its own.
    setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    const int errors = open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errors < 0 || dup2(errors, STDERR_FILENO) < 0) _exit(126);
    execl(binary, binary, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return -1;
  const auto elapsed = [start] {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count());
  };
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && elapsed() < timeoutMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  elapsedMs = elapsed();
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The title's blue and magenta lettering across the top of an 800x600 area at (left, top).
bool TitleAt(const std::string& shot, int left, int top) {
  return CountPixels(shot, left, top, 800, 200, TitleColour) > 500;
}

TEST(StartupEndToEnd, WindowOpensAndACloseRequestEndsItWithExitCodeZero) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  GameProcess game(x.display(), dir.path());
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitForWindow(15000));
  // It presents frames: the title shows, and the game keeps running until asked to close.
  const std::string shot = dir.file("running.png");
  ASSERT_TRUE(WaitForScreen(game, shot, [](const std::string& s) { return TitleAt(s, 0, 0); },
                            TITLE_COMES_BACK_MS))
      << "the title never showed";
  ASSERT_TRUE(game.running());
  ExpectClosedPromptly(game, false);
}

TEST(StartupEndToEnd, OnALargerScreenWithoutAWindowManagerTheFrameFillsItsWindowUnscaled) {
  // Nothing carries out the request for full screen here: the window keeps the frame's size,
  // centred on the 1024x768 screen, and the frame must show in it one to one. Drawn for a
  // full screen instead, it would be scaled up and shifted, its title cut off at the top.
  XvfbServer x("1024x768x24");
  ASSERT_TRUE(x.ok());
  TempDir dir;
  GameProcess game(x.display(), dir.path());
  ASSERT_TRUE(game.waitForWindow(15000));
  const int left = (1024 - 800) / 2, top = (768 - 600) / 2;
  const std::string shot = dir.file("title.png");
  // The title's lettering across the top of the window; the title shows for five seconds at a
  // time, between the other pages.
  EXPECT_TRUE(WaitForScreen(
      game, shot, [&](const std::string& s) { return TitleAt(s, left, top); },
      TITLE_COMES_BACK_MS))
      << "the title is not at the top of the window";
  // Around the window the screen stays black.
  EXPECT_EQ(CountPixels(shot, 0, 0, 1024, top, [](int r, int g, int b) { return r + g + b > 0; }),
            0);
  ExpectClosedPromptly(game, true);
}

TEST(StartupEndToEnd, SigtermIsACloseRequest) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  TempDir dir;
  GameProcess game(x.display(), dir.path());
  ASSERT_TRUE(game.waitForWindow(15000));
  // Once it plays: the first frames, which compile the driver's shaders, may be slow to finish.
  ASSERT_TRUE(WaitForScreen(game, dir.file("title.png"), ShowsTitle, TITLE_COMES_BACK_MS))
      << "the title never showed";
  ExpectClosedPromptly(game, true);
}

// Started with some of the standard descriptors closed (`2>&-`), the game plays and ends as
// usual: what it prints is lost, and never lands in a file or connection that took the closed
// number (the display's connection, which then waited for ever; the recording, then damaged).
// Each time something is printed: without an audio device the sound library says so. A closed
// standard output still cannot take the closing line, which is a failure to report.
TEST(StartupEndToEnd, AClosedStandardDescriptorTakesNoFileOrConnectionOfTheGames) {
  XvfbServer x;
  ASSERT_TRUE(x.ok());
  struct Case {
    const char* closing;  ///< the shell's words that close descriptors
    std::vector<std::string> env;
    bool record;
    int exitCode;
  };
  const std::vector<std::string> noDevice{"SDL_AUDIODRIVER=no-such-driver"};
  const std::vector<std::string> fullDevice{"SDL_AUDIODRIVER=disk",
                                            "SDL_DISKAUDIOFILE=/dev/full"};
  const Case cases[] = {
      {"2>&-", noDevice, false, 0},
      {"2>&-", fullDevice, true, 0},
      {"0<&- 1>&- 2>&-", noDevice, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.closing) + (c.record ? " --record" : ""));
    TempDir dir;
    std::vector<std::string> args{"-c", std::string("exec \"$0\" \"$@\" ") + c.closing,
                                  std::getenv("STARWRACK_BINARY"), "-w"};
    if (c.record) args.insert(args.end(), {"--record", "game.rec"});
    GameProcess game(x.display(), dir.path(), c.env, args, {}, "/bin/sh");
    ASSERT_TRUE(game.waitForWindow(15000));
    ASSERT_TRUE(WaitForScreen(game, dir.file("title.png"), ShowsTitle, TITLE_COMES_BACK_MS))
        << "the title never showed";
    game.signal(SIGTERM);
    EXPECT_EQ(game.waitExit(END_LIMIT_MS), c.exitCode) << "signal " << game.endSignal();
    if (c.record) {
      Recording recording;
      std::string error;
      ASSERT_TRUE(ReadRecordingFile(dir.file("game.rec"), recording, error)) << error;
      EXPECT_TRUE(recording.finished);
    }
  }
}

// Without a display the game says why in one line and ends at once with a failure, before the
// high-score file is made: nobody could see it, and it used to run on unseen at full processor
// load until killed.
TEST(StartupEndToEnd, WithoutADisplayItSaysWhyAndEndsAtOnceLeavingTheFolderAlone) {
  TempDir work, aside;
  const std::string errorsFile = aside.file("stderr.txt");
  const std::string runtimeDir = aside.file("runtime");
  ASSERT_EQ(0, mkdir(runtimeDir.c_str(), 0700));
  int ms = 0;
  const int code = RunWithoutADisplay(work.path(), errorsFile, runtimeDir, 15000, ms);
  ASSERT_NE(code, -1) << "still running after " << ms << " ms";
  EXPECT_NE(code, 0);
  EXPECT_LT(ms, CLOSE_LIMIT_MS) << "it took " << ms << " ms to end";

  std::ifstream in(errorsFile);
  std::stringstream errors;
  errors << in.rdbuf();
  const std::string text = errors.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_NE(text.find("No display (DISPLAY is not set)"), std::string::npos) << text;
  EXPECT_TRUE(std::filesystem::is_empty(work.path())) << "the game wrote into its folder";
}

}  // namespace
