// Runs the real game binary under a private Xvfb server: keys through xdotool, a close request
// like a window manager's, screenshots of the whole screen.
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
  /// The exit code, or -1 when the process is still running after timeoutMs (or died by a signal).
  int waitExit(int timeoutMs);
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

/// Takes screenshots of the game's screen into pngPath until shows(pngPath) holds, for at most
/// timeoutMs; false when it never showed.
bool WaitForScreen(GameProcess& game, const std::string& pngPath,
                   const std::function<bool(const std::string& pngPath)>& shows, int timeoutMs);

/// The title's lettering: pure blue and magenta.
bool TitleColour(int r, int g, int b);
/// Mean brightness (0..255) of an RGB rectangle of a PNG screenshot; -1 when unreadable.
double MeanBrightness(const std::string& pngPath, int x, int y, int w, int h);
/// The pixels of an RGB rectangle of a PNG screenshot for which test(r, g, b) holds; -1 when
/// unreadable.
int CountPixels(const std::string& pngPath, int x, int y, int w, int h,
                const std::function<bool(int r, int g, int b)>& test);
