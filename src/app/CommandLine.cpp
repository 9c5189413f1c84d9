#include "app/CommandLine.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/files/Stream.h"
#include "screens/HighScoreSettings.h"

#ifndef STARWRACK_VERSION
#error "the build gives the version"
#endif

namespace {

constexpr std::string_view PROGRAM = "starwrack";

enum class Option { FullScreen, Window, NoSound, Seed, Scores, Record, Replay, Help, Version };

struct OptionSpec {
  Option option;
  char shortName;  ///< 0: long form only
  std::string_view longName;
  bool takesValue;
};

constexpr OptionSpec OPTIONS[] = {
    {Option::FullScreen, 'f', "fullscreen", false}, {Option::Window, 'w', "window", false},
    {Option::NoSound, 'q', "nosound", false},       {Option::Seed, 0, "seed", true},
    {Option::Scores, 0, "scores", true},            {Option::Record, 0, "record", true},
    {Option::Replay, 0, "replay", true},            {Option::Help, 'h', "help", false},
    {Option::Version, 'V', "version", false},
};

CommandLine Refusal(const std::string& what, const std::filesystem::path& settingsFile,
                    const DataScoresFile& dataScores) {
  CommandLine line;
  line.action = CommandLine::Action::Refuse;
  line.exitCode = CommandLine::EXIT_USAGE;
  line.err = std::string(PROGRAM) + ": " + what + "\n" + Usage(settingsFile, dataScores);
  return line;
}

// Why the value of --seed is refused, or empty when it is taken.
std::string ReadSeed(const std::string& text, std::optional<int>& seed) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
    return "invalid seed '" + text + "': a whole number from 0 to 2147483647 is needed";
  }
  seed = value;
  return {};
}

// Why the table cannot be kept in the file, or empty when it can be tried. Only looked at,
// never touched: a file that is not there yet is made when the table is first saved.
std::string CheckScoresFile(const std::string& text) {
  if (text.empty()) return "--scores needs a file name";
  const std::filesystem::path file(text);
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (std::filesystem::is_directory(status)) return "'" + text + "' is a folder, not a file";
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  if (!std::filesystem::is_directory(folder, ec)) {
    return "no folder '" + folder.string() + "' for the high-score table";
  }
  return {};
}

// Where the table is kept when --scores names no other file, for the help text.
std::string TableHome(const DataScoresFile& dataScores) {
  if (!dataScores) return std::string(HIGHSCORE_FILE_NAME) + " in the folder the game runs in";
  if (dataScores->empty()) {
    return "memory only (neither XDG_DATA_HOME nor HOME is set)";
  }
  return dataScores->string();
}

// Why a recording cannot be written to the file, or empty when it can be tried. Only looked
// at: the file is made when the game starts. A link is followed, and the recording goes where
// it leads, so that the link stays.
std::string CheckRecordFile(const std::string& text, std::string& recordFile) {
  if (text.empty()) return "--record needs a file name";
  recordFile = FollowLinks(text);
  const std::filesystem::path file(recordFile);
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (std::filesystem::is_directory(status)) return "'" + text + "' is a folder, not a file";
  // The finished recording replaces what stands at its name: only a file that the player keeps
  // there may be replaced, never a FIFO or a device such as /dev/null.
  if (status.type() != std::filesystem::file_type::not_found &&
      status.type() != std::filesystem::file_type::regular) {
    return "'" + text + "' is not a regular file: a recording cannot replace it";
  }
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  if (!std::filesystem::is_directory(folder, ec)) {
    return "no folder '" + folder.string() + "' for the recording";
  }
  // The recording is written into FILE.part as the game goes, and that file then takes FILE's
  // place: only a regular file may stand there, and no link, which would take FILE's place in
  // turn. One left by a crash is written over.
  const std::string part = recordFile + ".part";
  const auto partStatus = std::filesystem::symlink_status(part, ec);
  if (partStatus.type() == std::filesystem::file_type::symlink) {
    return "'" + part + "' is a link: a recording is not written through one";
  }
  if (partStatus.type() != std::filesystem::file_type::not_found &&
      partStatus.type() != std::filesystem::file_type::regular) {
    return "'" + part + "' is not a regular file: a recording cannot be written into it";
  }
  return {};
}

// True when the two names lead to one file: the same path once links are followed, or, for a
// file that exists, the same file of the same device under another name (a hard link, a folder
// mounted twice).
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ea, eb;
  const std::filesystem::path pathA = std::filesystem::weakly_canonical(FollowLinks(a), ea);
  const std::filesystem::path pathB = std::filesystem::weakly_canonical(FollowLinks(b), eb);
  if (!ea && !eb && pathA == pathB) return true;
  struct stat infoA {}, infoB {};
  return stat(a.c_str(), &infoA) == 0 && stat(b.c_str(), &infoB) == 0 &&
         infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

// Why the recording cannot go where it was asked to, or empty: neither the recording nor the
// ".part" file it is written into first may be the table's or the settings' file, which the
// recording would replace at the end (or overwrite as it goes).
std::string CheckRecordPlace(const CommandLine& line, const std::filesystem::path& settingsFile,
                             const DataScoresFile& dataScores) {
  if (line.recordFile.empty()) return {};
  std::string table = line.scoresFile;
  if (table.empty()) table = dataScores ? dataScores->string() : std::string(HIGHSCORE_FILE_NAME);
  for (const std::string& written : {line.recordFile, line.recordFile + ".part"}) {
    if (SameFile(written, table)) {
      return "the recording would be written over the high-score table's file '" + table + "'";
    }
    if (SameFile(written, settingsFile.string())) {
      return "the recording would be written over the settings file '" +
             settingsFile.string() + "'";
    }
  }
  return {};
}

// Why the options read together cannot be, or empty.
std::string CheckTogether(const CommandLine& line, const std::filesystem::path& settingsFile,
                          const DataScoresFile& dataScores) {
  if (line.replayFile.empty()) return CheckRecordPlace(line, settingsFile, dataScores);
  if (!line.recordFile.empty()) return "--record and --replay cannot be used together";
  if (line.seed) return "--seed cannot be used with --replay: the recording holds its seed";
  if (!line.scoresFile.empty()) {
    return "--scores cannot be used with --replay: the recording holds its table";
  }
  return {};
}

}  // namespace

std::string Usage(const std::filesystem::path& settingsFile, const DataScoresFile& dataScores) {
  std::string text = std::string("Usage: ") + std::string(PROGRAM) + R"( [OPTION]...
Fly a small ship through a field of comets and shoot them to pieces.

Options:
  -f, --fullscreen   play in full screen
  -w, --window       play in a window
  -q, --nosound      play without sound; no audio device is opened
      --seed N       a fixed random seed (0 to 2147483647): the same seed and the
                     same keys play the same game
      --scores FILE  keep the high-score table in FILE
      --record FILE  record the game into FILE, to be watched again with --replay
      --replay FILE  play back the game recorded in FILE, then end; Escape ends it
                     early, P holds it; the high-score table is left as it is
  -h, --help         show this help and end
  -V, --version      show the version and end

Keys:
  Space              start a game, skip a wave's intro; fire
  Left, Right        turn
  Up, Down           thrust, reverse
  P, Pause           pause a wave, and go on with it
  F5, F6             music quieter, louder
  F7, F8             effects quieter, louder
  F9                 sound off, and on again
  Alt+Enter          full screen or window
  Escape             quit (from the high-score table: back to the title)
  O                  on the title: options (volumes, display, controls)

Pads (those SDL knows, also through SDL_GAMECONTROLLERCONFIG), plugged in at
any time:
  Start              start a game, skip a wave's intro, go on after a pause
  left stick, d-pad  turn the ship toward where they point
  A                  fire
  right trigger, right shoulder   thrust
  left trigger, left shoulder     reverse
  Back               as Escape
  Y                  on the title: options
A pad pulled out during a wave pauses it.
Other joysticks: button 1 starts and skips, the stick turns, button 5
thrusts, 7 reverses, 6 fires.

The high-score table is kept in )" +
                     TableHome(dataScores) + R"(, unless
--scores names another file.
These are the defaults: the keys to turn, thrust, reverse, fire and pause and a
pad's fire, thrust and reverse may be changed on the options screen.
Those controls, full screen or window, the window's size, the volumes and sound
off are remembered in $XDG_CONFIG_HOME/starwrack/settings
(~/.config/starwrack/settings when XDG_CONFIG_HOME is unset))";
  if (settingsFile.empty()) {
    text += "; with neither XDG_CONFIG_HOME nor HOME set\nthey are not remembered.\n";
  } else {
    text += ", here\n" + settingsFile.string() + ".\n";
  }
  return text + "Options given here hold for this run only.\n";
}

bool WriteOutput(const std::string& text, std::FILE* out, std::FILE* err) {
  // The stream's buffer takes the text whatever follows: only the flush learns of a full disk.
  errno = 0;
  if (std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0) return true;
  const int error = errno;
  std::fprintf(err, "%s: write error%s%s\n", std::string(PROGRAM).c_str(),
               error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
  return false;
}

int FinishWithoutPlaying(const CommandLine& line, std::FILE* out, std::FILE* err) {
  if (!line.out.empty() && !WriteOutput(line.out, out, err)) return EXIT_FAILURE;
  std::fputs(line.err.c_str(), err);
  return line.exitCode;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::filesystem::path& settingsFile,
                             const DataScoresFile& dataScores) {
  CommandLine line;
  // Carries out one option; false (with the refusal in `line`) when its value is refused.
  auto apply = [&](const OptionSpec& entry, const std::string& value) {
    std::string problem;
    switch (entry.option) {
      case Option::FullScreen: line.fullScreen = true; break;
      case Option::Window: line.fullScreen = false; break;
      case Option::NoSound: line.noSound = true; break;
      case Option::Seed: problem = ReadSeed(value, line.seed); break;
      case Option::Scores:
        problem = CheckScoresFile(value);
        line.scoresFile = value;
        break;
      case Option::Record:
        problem = CheckRecordFile(value, line.recordFile);
        break;
      case Option::Replay:
        if (value.empty()) problem = "--replay needs a file name";
        line.replayFile = value;
        break;
      case Option::Help:
        line.action = CommandLine::Action::Help;
        line.out = Usage(settingsFile, dataScores);
        break;
      case Option::Version:
        line.action = CommandLine::Action::Version;
        line.out = std::string(PROGRAM) + " " + STARWRACK_VERSION + "\n";
        break;
    }
    if (!problem.empty()) line = Refusal(problem, settingsFile, dataScores);
    return problem.empty();
  };
  // Help and version are carried out as soon as they are read, as getopt_long's callers do.
  auto done = [&] { return line.action != CommandLine::Action::Play; };

  for (std::size_t i = 0; i < args.size() && !done(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      if (i + 1 < args.size()) {
        return Refusal("unexpected argument '" + args[i + 1] + "'", settingsFile, dataScores);
      }
      break;
    }
    if (arg.rfind("--", 0) == 0) {
      const std::size_t equals = arg.find('=');
      const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos
                                                                         : equals - 2);
      const OptionSpec* found = nullptr;
      std::string candidates;
      int matches = 0;
      for (const OptionSpec& entry : OPTIONS) {
        if (entry.longName == name) {
          found = &entry;
          matches = 1;
          break;
        }
        if (!name.empty() && entry.longName.substr(0, name.size()) == name) {
          found = &entry;
          ++matches;
          candidates += " '--" + std::string(entry.longName) + "'";
        }
      }
      if (matches == 0) {
        return Refusal("unrecognized option '" + arg + "'", settingsFile, dataScores);
      }
      if (matches > 1) {
        return Refusal("option '--" + name + "' is ambiguous; possibilities:" + candidates,
                       settingsFile, dataScores);
      }
      const std::string longName = "--" + std::string(found->longName);
      std::string value;
      if (equals != std::string::npos) {
        if (!found->takesValue) {
          return Refusal("option '" + longName + "' doesn't allow an argument", settingsFile,
                         dataScores);
        }
        value = arg.substr(equals + 1);
      } else if (found->takesValue) {
        if (i + 1 >= args.size()) {
          return Refusal("option '" + longName + "' requires an argument", settingsFile,
                         dataScores);
        }
        value = args[++i];
      }
      if (!apply(*found, value)) return line;
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      for (std::size_t k = 1; k < arg.size() && !done(); ++k) {
        const OptionSpec* found = nullptr;
        for (const OptionSpec& entry : OPTIONS) {
          if (entry.shortName != 0 && entry.shortName == arg[k]) found = &entry;
        }
        if (!found) {
          return Refusal(std::string("invalid option -- '") + arg[k] + "'", settingsFile,
                         dataScores);
        }
        if (!apply(*found, {})) return line;
      }
      continue;
    }
    return Refusal("unexpected argument '" + arg + "'", settingsFile, dataScores);
  }
  if (!done()) {
    const std::string problem = CheckTogether(line, settingsFile, dataScores);
    if (!problem.empty()) return Refusal(problem, settingsFile, dataScores);
  }
  return line;
}

StartupOptions OptionsForRun(const CommandLine& line, const PlayerSettings& remembered,
                             const std::filesystem::path& settingsFile,
                             const DataScoresFile& dataScores) {
  StartupOptions options;
  options.fullScreen = line.fullScreen.value_or(remembered.fullScreen);
  options.seedFromClock = !line.seed.has_value();
  options.seed = line.seed.value_or(0);
  if (line.noSound) options.soundEngine = CreateSilentSoundEngine();
  if (!line.scoresFile.empty()) {
    options.scoresFile = line.scoresFile;
  } else if (dataScores) {
    options.scoresFile = dataScores->string();
    options.scoresInDataFolder = true;
  }
  options.settings = remembered;
  options.settingsFile = settingsFile;
  return options;
}
