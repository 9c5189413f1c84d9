// STARWRACK: read the command line and the remembered settings, start up, run one frame of the
// game's state machine per displayed frame until the window is closed, then end. Help, the
// version and a refused command line end the program before anything opens.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/PlayerSettings.h"
#include "app/Startup.h"
#include "platform/loop/App.h"
#include "replay/RecordedRun.h"
#include "replay/Recording.h"

int main(int argc, char** argv) {
  // A standard descriptor left closed by whoever started the game would be taken by the next
  // file or connection opened, and a message meant for stderr would land in it.
  if (!OpenClosedStandardDescriptors()) return EXIT_FAILURE;
  const std::filesystem::path settingsFile =
      SettingsFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
#ifdef STARWRACK_INSTALLED
  // The installed game writes nothing into the folder it was started from (from a menu, the
  // home folder): its table lives in the player's data folder.
  const DataScoresFile dataScores =
      DataScoresFilePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
#else
  const DataScoresFile dataScores;
#endif
  const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                            settingsFile, dataScores);
  if (line.action != CommandLine::Action::Play) {
    return FinishWithoutPlaying(line, stdout, stderr);
  }
  if (!line.replayFile.empty()) {
    // The whole recording is read and checked before anything opens.
    Recording recording;
    std::string error;
    if (!ReadRecordingFile(line.replayFile, recording, error)) {
      std::fprintf(stderr, "starwrack: %s: %s\n", line.replayFile.c_str(), error.c_str());
      return CommandLine::EXIT_USAGE;
    }
    if (!recording.finished) {
      std::fprintf(stderr, "starwrack: %s: the recording was cut off; replaying its %zu frames\n",
                   line.replayFile.c_str(), recording.frames.size());
    }
    return ReplayGame(recording, OptionsForRun(line, LoadPlayerSettings(settingsFile), {}));
  }
  if (!line.recordFile.empty()) {
    return RecordGame(line.recordFile, OptionsForRun(line, LoadPlayerSettings(settingsFile),
                                                     settingsFile, dataScores));
  }
  // Without a display start-up has said why and made nothing.
  if (!StartUp(OptionsForRun(line, LoadPlayerSettings(settingsFile), settingsFile, dataScores))) {
    return EXIT_FAILURE;
  }
  RunMainLoop([] {
    ShutDown();
    EndProgram();
  });
  return 0;
}
