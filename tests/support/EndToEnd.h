// Runs the real game binary under a private Xvfb server: keys through xdotool, a close request
// like a window manager's, screenshots of the whole screen, a real window manager where a test
// needs one, and what the game prints and records as it goes.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

/// An Xvfb server on a free display number, stopped when destroyed. No window manager runs on
/// it. The screen is the game's own size unless another is given ("1024x768x24").
class XvfbServer {
 public:
  explicit XvfbServer(const std::string& screen = "800x600x24");
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool ok() const { return _pid > 0 && !_display.empty(); }
  const std::string& display() const { return _display; }  ///< ":N"

 private:
  pid_t _pid = -1;
  std::string _display;
};

/// The game binary started in a working folder on a display.
class GameProcess {
 public:
  /// Starts STARWRACK_BINARY (set by the build) in workDir with DISPLAY = display and the
  /// arguments args. Its settings are kept under workDir/config unless extraEnv sets
  /// XDG_CONFIG_HOME: a test never touches the player's own. Its standard output goes to
  /// outputFile and its standard error to stderrPath when they are named; another binary may be
  /// named (the installed game).
  GameProcess(const std::string& display, const std::string& workDir,
              const std::vector<std::string>& extraEnv = {},
              const std::vector<std::string>& args = {}, const std::string& outputFile = {},
              const std::string& binary = {}, const std::string& stderrPath = {});
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool started() const { return _pid > 0; }
  /// Waits until a window titled "STARWRACK" is mapped; false after timeoutMs.
  bool waitForWindow(int timeoutMs);
  /// Presses and releases a key (xdotool key names: "space", "Escape", "Return", "a").
  bool key(const std::string& keyName);
  /// Holds a key down or lets it go.
  bool keyDown(const std::string& keyName);
  bool keyUp(const std::string& keyName);
  /// Types text as a user would.
  bool type(const std::string& text);
  /// Sends the window manager's close request to the game's window.
  bool requestClose();
  /// Saves the whole screen as a PNG.
  bool screenshot(const std::string& path);
  /// What waitExit gives for a process still running after its time, and for one that ended by a
  /// signal (a crash, an abort): neither is an exit code.
  static constexpr int STILL_RUNNING = -1;
  static constexpr int KILLED_BY_SIGNAL = -2;
  /// The exit code, STILL_RUNNING after timeoutMs, or KILLED_BY_SIGNAL.
  int waitExit(int timeoutMs);
  /// The signal that ended the process, or 0.
  int endSignal() const;
  bool running();
  /// Sends a signal to the game (SIGTERM is a close request).
  void signal(int sig);
  void kill();

 private:
  int run(const std::string& command);
  std::string _display;
  pid_t _pid = -1;
  int _status = 0;
  bool _exited = false;
};

/// What a command prints on its standard output, run on the display (its errors are dropped).
std::string CommandOutput(const std::string& display, const std::string& command);

/// A program of its own on a display (a window manager, another application's window), stopped
/// when destroyed.
class DisplayProgram {
 public:
  DisplayProgram(const std::string& display, std::vector<std::string> argv);
  ~DisplayProgram();
  DisplayProgram(const DisplayProgram&) = delete;
  DisplayProgram& operator=(const DisplayProgram&) = delete;

  bool started() const { return _pid > 0; }

 private:
  pid_t _pid = -1;
};

/// A real window manager (openbox) on a display, stopped when destroyed.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display);

  /// True once it manages the screen (it names itself on the root window); false after
  /// timeoutMs.
  bool waitUntilRunning(int timeoutMs);

 private:
  std::string _display;
  DisplayProgram _program;
};

/// The id of the game's visible window on the display, or empty.
std::string GameWindow(const std::string& display);

/// Where a window's drawable area stands on the screen, and its size.
struct Geometry {
  int x = -1, y = -1, w = 0, h = 0;
};
Geometry WindowGeometry(const std::string& display, const std::string& window);

/// A fresh empty folder under the system's temporary folder, removed when destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return _path; }
  std::string file(const std::string& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

/// A recording's name in a folder with something at its ".part" name that no recording may be
/// written into, and the start of the refusal that follows the quoted ".part" name.
struct BlockedPart {
  std::string name;
  std::string refusal;
};
/// Makes in `dir` a FIFO at "fifo.rec.part", a link to the file "kept" at "link.rec.part" and a
/// folder at "folder.rec.part"; the recordings whose parts they block.
std::vector<BlockedPart> MakeBlockedParts(const TempDir& dir);
/// Each of them is still as made, and "kept" was not written to.
void ExpectBlockedPartsUntouched(const TempDir& dir);

/// Asks until done() holds or timeoutMs have passed; done()'s last answer.
bool WaitFor(int timeoutMs, const std::function<bool()>& done);

/// Takes screenshots of the game's screen into pngPath until shows(pngPath) holds, for at most
/// timeoutMs; false when it never showed.
bool WaitForScreen(GameProcess& game, const std::string& pngPath,
                   const std::function<bool(const std::string& pngPath)>& shows, int timeoutMs);

/// The title's lettering: pure blue and magenta.
bool TitleColour(int r, int g, int b);
/// The head-up display's red lettering.
bool HudRed(int r, int g, int b);

// What is on an 800x600 screen, from a screenshot of it.
/// The title: its blue and magenta lettering at the top.
bool ShowsTitle(const std::string& pngPath);
/// "Prepare for Wave 1" in white across the middle, and the title gone; the screen below it
/// dark but for stars (the high-score table has white lettering there too).
bool ShowsWaveIntro(const std::string& pngPath);
/// A wave in play: "ONE UP", "Shields" and the clock in red across the top, the shield bar's
/// green below them.
bool ShowsHud(const std::string& pngPath);
/// What a screenshot shows, in the measures the checks above use, for a failure's message: which
/// screen a wait that ran out of time was left on.
std::string DescribeScreen(const std::string& pngPath);

/// The title comes back in the attract loop (title, credits, title, table) within this time: a
/// wait for the title that misses one showing catches the next. The title stays five seconds;
/// the credits rise a step a frame, about 13 s at full pace and longer on a loaded machine.
constexpr int TITLE_COMES_BACK_MS = 60000;
/// Presses `key` on the title until a screenshot (saved at `shotPath`) shows what it leads to,
/// for at most twice TITLE_COMES_BACK_MS. The title gives way to the credits after five seconds
/// of the game's time, and on a loaded machine the screenshot that found it may be a second old:
/// a key that came after the title left is pressed again once the title is back. False when it
/// never showed; the screenshot then shows what there was instead.
bool PressOnTheTitle(GameProcess& game, const std::string& key, const std::string& shotPath,
                     const std::function<bool(const std::string& pngPath)>& shows);
/// Under Xvfb, a game started from the title and its intro skipped, each key pressed once its
/// screen shows; the screens are saved in dir. A fatal failure when one never shows.
void StartWave(GameProcess& game, const TempDir& dir);

/// How long the game may take to end once asked (Escape, a close request, SIGTERM), the last
/// save included. The sanitizer build checks the heap at exit.
#ifdef __SANITIZE_ADDRESS__
constexpr int END_LIMIT_MS = 20000;
#else
constexpr int END_LIMIT_MS = 5000;
#endif

/// How long the replay of `recording` may take to end, a guard against a hang: eight times the
/// longer of its recorded time and its frames at 85 a second, and 20 s more.
int ReplayLimitMs(const std::string& recording);

/// The closing line a recorded run or a replay prints ("recorded 541 frames, score 250, state
/// cb618ed7ead238e4") without its verb; empty when the output is not that one line with that
/// verb ("recorded" or "replayed").
std::string RunSummary(const std::string& output, const std::string& verb);

/// The frames of a recording as far as it is on the disk; 0 while none can be read.
int FramesOnDisk(const std::string& path);

/// Mean brightness (0..255) of an RGB rectangle of a PNG screenshot; -1 when unreadable.
double MeanBrightness(const std::string& pngPath, int x, int y, int w, int h);
/// The pixels of an RGB rectangle of a PNG screenshot for which test(r, g, b) holds; -1 when
/// unreadable.
int CountPixels(const std::string& pngPath, int x, int y, int w, int h,
                const std::function<bool(int r, int g, int b)>& test);

/// The yellow lettering of "PAUSED" across the middle of the frame whose top left corner is at
/// (x, y) of the screenshot: over 500 pixels while a wave is paused.
int PausedLetters(const std::string& pngPath, int x = 0, int y = 0);
/// A wave in play can show a few such pixels there too (a yellow spark, a pickup passing), never
/// more than some dozens.
constexpr int NOT_PAUSED_AT_MOST = 50;
/// Which pixels of an RGB rectangle of a PNG screenshot pass test(r, g, b), row by row, as '1'
/// and '0': two masks are equal when the same pixels are lit. Empty when unreadable.
std::string PixelMask(const std::string& pngPath, int x, int y, int w, int h,
                      const std::function<bool(int r, int g, int b)>& test);
