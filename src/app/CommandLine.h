// The program's command line, read the way getopt_long reads one: short options that may be
// bundled (-fq), long options that may be shortened while they stay unambiguous (--full), a
// long option's value after '=' or as the next argument, and "--" ending the options.
//
// Reading it looks at nothing but its arguments and, for --scores and --record, at what stands
// at the named file and its folder: help, version and every refusal come before a window opens
// or a file is touched. A recording may replace only a regular file, and never the high-score
// table or the settings file, under whatever name they are given; nothing but a regular file
// may stand where it is written as the game goes (FILE.part).
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/PlayerSettings.h"
#include "app/Startup.h"

struct CommandLine {
  enum class Action {
    Play,     ///< start the game with the options below
    Help,     ///< print `out` and end with exitCode 0
    Version,  ///< print `out` and end with exitCode 0
    Refuse,   ///< print `err` (what is wrong, then the usage) and end with exitCode 2
  };
  static constexpr int EXIT_USAGE = 2;

  Action action = Action::Play;
  int exitCode = 0;
  std::string out;  ///< for standard output
  std::string err;  ///< for standard error

  std::optional<bool> fullScreen;  ///< -f or -w; unset: the remembered choice
  bool noSound = false;            ///< -q: no audio device is opened
  std::optional<int> seed;         ///< --seed N
  std::string scoresFile;          ///< --scores FILE; empty: the default
  std::string recordFile;          ///< --record FILE, a link followed; empty: not recorded
  std::string replayFile;          ///< --replay FILE; empty: a game is played
};

/// Where the installed game keeps its table unless --scores names another file (empty: in
/// memory only); unset for the game run from its build folder, which keeps highscore.bin in
/// the folder it runs in.
using DataScoresFile = std::optional<std::filesystem::path>;

/// Reads the arguments after the program's name. `settingsFile` is where the settings live,
/// for the help text (empty: they are not remembered).
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::filesystem::path& settingsFile,
                             const DataScoresFile& dataScores = std::nullopt);

/// Prints what a line that ends the program before play says (help, the version, a refusal)
/// and gives the exit code to end with: the line's own, or 1, after one line on `err`, when
/// `out` cannot take the text (a full disk, a closed output): help or a version that never
/// arrived must not pass for shown.
int FinishWithoutPlaying(const CommandLine& line, std::FILE* out, std::FILE* err);
/// Writes `text` to `out` and flushes it; false, after one line on `err` that says why, when
/// it could not be written whole.
bool WriteOutput(const std::string& text, std::FILE* out, std::FILE* err);

/// The help text: every option, the keys, and where the table and the settings are kept.
std::string Usage(const std::filesystem::path& settingsFile,
                  const DataScoresFile& dataScores = std::nullopt);

/// The start-up options of this run: the remembered settings with the command line over them.
/// Changes made in play are remembered in `settingsFile` (empty: not remembered).
StartupOptions OptionsForRun(const CommandLine& line, const PlayerSettings& remembered,
                             const std::filesystem::path& settingsFile,
                             const DataScoresFile& dataScores = std::nullopt);
