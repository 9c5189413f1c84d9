// The command line as a table of argument lists and what each comes to: the action, the exit
// code, the first line printed and the options taken; then how the options and the remembered
// settings make up a run.
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/EndToEnd.h"

namespace {

using Outcome = CommandLine::Action;

// Takes the text up to the first newline; with no newline, find gives npos and substr keeps the
// whole text, so an empty or one-line output compares as itself.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A fixed settings path handed to both ParseCommandLine and Usage, so the help and every refusal's
// usage are built from the same path and can be compared exactly.
const std::filesystem::path SETTINGS = "/home/player/.config/starwrack/settings";

TEST(CommandLineTest, EachArgumentListComesToItsOutcome) {
  // One argument list and what it should come to; fields after firstLine are checked only for
  // Play, and positional initialisation lets most cases stop early and keep the defaults.
  struct Case {
    std::vector<std::string> args;
    Outcome action;
    std::string firstLine;  ///< of stdout for help and version, of stderr for a refusal
    // nullopt stands for neither -f nor -w given, so the remembered setting is left to decide;
    // true or false is the last of the two that was given.
    std::optional<bool> fullScreen = std::nullopt;
    bool noSound = false;
    std::optional<int> seed = std::nullopt;
    // Empty means no file was named on the command line.
    std::string scores = "";
    std::string record = "";
    std::string replay = "";
  };
  const std::string usage = "Usage: starwrack [OPTION]...";
  // Each row is filled in field order: args, action, first line, then fullScreen, noSound, seed,
  // scores, record and replay, so "{{"-q"}, Play, "", nullopt, true}" sets only noSound.
  const Case cases[] = {
      {{}, Outcome::Play, ""},
      {{"-h"}, Outcome::Help, usage},
      {{"--help"}, Outcome::Help, usage},
      {{"--he"}, Outcome::Help, usage},  // an unambiguous start of a long option
      {{"-V"}, Outcome::Version, "starwrack 1.0.0"},
      {{"--version"}, Outcome::Version, "starwrack 1.0.0"},
      // Help and version act where they stand; what follows them is not read.
      {{"--help", "--bogus"}, Outcome::Help, usage},
      {{"-wV", "x"}, Outcome::Version, "starwrack 1.0.0"},
      {{"--bogus", "--help"}, Outcome::Refuse, "starwrack: unrecognized option '--bogus'"},
      {{"-f"}, Outcome::Play, "", true},
      {{"--fullscreen"}, Outcome::Play, "", true},
      {{"-w"}, Outcome::Play, "", false},
      {{"--window"}, Outcome::Play, "", false},
      {{"-f", "-w"}, Outcome::Play, "", false},  // the last one holds
      {{"-wf"}, Outcome::Play, "", true},
      {{"-q"}, Outcome::Play, "", std::nullopt, true},
      {{"--nosound", "-w"}, Outcome::Play, "", false, true},
      {{"-qw"}, Outcome::Play, "", false, true},
      {{"--seed", "42"}, Outcome::Play, "", std::nullopt, false, 42},
      {{"--seed=0"}, Outcome::Play, "", std::nullopt, false, 0},
      {{"--seed", "2147483647"}, Outcome::Play, "", std::nullopt, false, 2147483647},
      {{"--scores", "table.bin"}, Outcome::Play, "", std::nullopt, false, std::nullopt,
       "table.bin"},
      {{"--scores=table.bin", "--", }, Outcome::Play, "", std::nullopt, false, std::nullopt,
       "table.bin"},
      {{"-x"}, Outcome::Refuse, "starwrack: invalid option -- 'x'"},
      {{"-fx"}, Outcome::Refuse, "starwrack: invalid option -- 'x'"},
      {{"--s", "1"}, Outcome::Refuse,
       "starwrack: option '--s' is ambiguous; possibilities: '--seed' '--scores'"},
      {{"--seed"}, Outcome::Refuse, "starwrack: option '--seed' requires an argument"},
      {{"--scores"}, Outcome::Refuse, "starwrack: option '--scores' requires an argument"},
      {{"--help=yes"}, Outcome::Refuse, "starwrack: option '--help' doesn't allow an argument"},
      {{"--seed", "x"}, Outcome::Refuse,
       "starwrack: invalid seed 'x': a whole number from 0 to 2147483647 is needed"},
      {{"--seed=-1"}, Outcome::Refuse,
       "starwrack: invalid seed '-1': a whole number from 0 to 2147483647 is needed"},
      {{"--seed", "12a"}, Outcome::Refuse,
       "starwrack: invalid seed '12a': a whole number from 0 to 2147483647 is needed"},
      {{"--seed", "2147483648"}, Outcome::Refuse,
       "starwrack: invalid seed '2147483648': a whole number from 0 to 2147483647 is needed"},
      {{"--seed="}, Outcome::Refuse,
       "starwrack: invalid seed '': a whole number from 0 to 2147483647 is needed"},
      {{"--scores="}, Outcome::Refuse, "starwrack: --scores needs a file name"},
      {{"--scores", "/no/such/folder/table.bin"}, Outcome::Refuse,
       "starwrack: no folder '/no/such/folder' for the high-score table"},
      {{"--scores", "/"}, Outcome::Refuse, "starwrack: '/' is a folder, not a file"},
      {{"--record", "game.rec"}, Outcome::Play, "", std::nullopt, false, std::nullopt, "",
       "game.rec"},
      {{"--replay=game.rec", "-w"}, Outcome::Play, "", false, false, std::nullopt, "", "",
       "game.rec"},
      {{"--rec", "x"}, Outcome::Play, "", std::nullopt, false, std::nullopt, "", "x"},
      {{"--re", "x"}, Outcome::Refuse,
       "starwrack: option '--re' is ambiguous; possibilities: '--record' '--replay'"},
      {{"--record="}, Outcome::Refuse, "starwrack: --record needs a file name"},
      {{"--replay="}, Outcome::Refuse, "starwrack: --replay needs a file name"},
      {{"--record", "/"}, Outcome::Refuse, "starwrack: '/' is a folder, not a file"},
      {{"--record", "/no/such/folder/game.rec"}, Outcome::Refuse,
       "starwrack: no folder '/no/such/folder' for the recording"},
      {{"--record", "a.rec", "--replay", "b.rec"}, Outcome::Refuse,
       "starwrack: --record and --replay cannot be used together"},
      {{"--replay", "b.rec", "--seed", "3"}, Outcome::Refuse,
       "starwrack: --seed cannot be used with --replay: the recording holds its seed"},
      {{"--scores", "t.bin", "--replay", "b.rec"}, Outcome::Refuse,
       "starwrack: --scores cannot be used with --replay: the recording holds its table"},
      {{"--replay", "b.rec", "--help"}, Outcome::Help, usage},
      {{"extra"}, Outcome::Refuse, "starwrack: unexpected argument 'extra'"},
      {{"-"}, Outcome::Refuse, "starwrack: unexpected argument '-'"},
      {{"-w", "--", "-f"}, Outcome::Refuse, "starwrack: unexpected argument '-f'"},
  };
  // Every case is parsed on its own against the same settings path; a failure in one does not stop
  // the others.
  for (const Case& c : cases) {
    std::string args;
    // Each argument gets a leading space, so the trace reads as the shell line, e.g. "starwrack
    // --seed 42".
    for (const std::string& arg : c.args) args += " " + arg;
    SCOPED_TRACE("starwrack" + args);
    // ParseCommandLine only reads the list and reports; the action, exit code and the text for
    // stdout and stderr all come back in the returned value for the test to inspect.
    const CommandLine line = ParseCommandLine(c.args, SETTINGS);
    EXPECT_EQ(line.action, c.action);
    // Which fields matter depends on the action, so each branch checks only those and ignores the
    // rest.
    switch (c.action) {
      case Outcome::Play:
        EXPECT_EQ(line.exitCode, 0);
        // A run that goes on to play prints nothing at all, on either stream.
        EXPECT_EQ(line.out + line.err, "");
        EXPECT_EQ(line.fullScreen, c.fullScreen);
        EXPECT_EQ(line.noSound, c.noSound);
        EXPECT_EQ(line.seed, c.seed);
        EXPECT_EQ(line.scoresFile, c.scores);
        EXPECT_EQ(line.recordFile, c.record);
        EXPECT_EQ(line.replayFile, c.replay);
        break;
      case Outcome::Help:
      case Outcome::Version:
        // Help and version are successes: exit code 0, text on stdout, nothing on stderr.
        EXPECT_EQ(line.exitCode, 0);
        EXPECT_EQ(FirstLine(line.out), c.firstLine);
        EXPECT_EQ(line.err, "");
        break;
      case Outcome::Refuse:
        // Every refusal ends with 2 and writes nothing to stdout, whatever the option that caused
        // it.
        EXPECT_EQ(line.exitCode, 2);
        EXPECT_EQ(line.out, "");
        // One line saying what is wrong, then the usage.
        EXPECT_EQ(FirstLine(line.err), c.firstLine);
        // Everything after the first newline must be exactly the usage text; for "-x" the error
        // reads "starwrack: invalid option -- 'x'\n" followed by Usage(SETTINGS). With no newline
        // at all, find gives npos, npos + 1 wraps to 0, and the whole text would have to equal the
        // usage, so a missing line break fails here.
        EXPECT_EQ(line.err.substr(line.err.find('\n') + 1), Usage(SETTINGS));
        break;
    }
  }
}

// Each needed string is looked up in the help on its own, so the order of the help text is free.
TEST(CommandLineTest, TheHelpListsEveryOptionEveryKeyAndWhereThingsAreKept) {
  const std::string help = Usage(SETTINGS);
  for (const char* needed :
       {"--fullscreen", "--window", "--nosound", "--seed N", "--scores FILE", "--record FILE",
        "--replay FILE", "--help",
        "--version", "P, Pause", "F5, F6", "F7, F8", "F9", "Alt+Enter", "Escape", "Space",
        "Start", "left stick, d-pad", "right trigger", "left trigger", "Back", "button 5",
        "highscore.bin", "$XDG_CONFIG_HOME/starwrack/settings",
        "/home/player/.config/starwrack/settings"}) {
    // The missing string is streamed into the failure message, so a failed run says which entry
    // the help lacks.
    EXPECT_NE(help.find(needed), std::string::npos) << needed;
  }
  // With an empty settings path there is nowhere to keep settings, and the help must say they are
  // not remembered.
  EXPECT_NE(Usage({}).find("not remembered"), std::string::npos);
}

// The named table does not yet exist; only its folder does, and that is enough for the option to
// be taken.
TEST(CommandLineTest, ATableInAnExistingFolderIsTakenBeforeTheFileExists) {
  TempDir dir;
  const std::string table = dir.file("scores.bin");
  const CommandLine line = ParseCommandLine({"--scores", table}, SETTINGS);
  EXPECT_EQ(line.action, Outcome::Play);
  EXPECT_EQ(line.scoresFile, table);
  // Parsing checks the folder but creates nothing; the table is written only later, by the game.
  EXPECT_FALSE(std::filesystem::exists(table));  // reading the line touches no file
}

// Remembered settings feed the run, but command-line options override them for that run only.
TEST(CommandLineTest, TheCommandLineWinsOverTheRememberedSettingsForItsRun) {
  PlayerSettings remembered;
  remembered.fullScreen = false;
  remembered.musicVolume = 3;
  remembered.muted = true;

  // With no options, fullScreen comes from the remembered false, the seed is left to the clock and
  // the default table name is used.
  StartupOptions plain = OptionsForRun(ParseCommandLine({}, SETTINGS), remembered, SETTINGS);
  EXPECT_FALSE(plain.fullScreen);
  EXPECT_TRUE(plain.seedFromClock);
  // No -q was given, so no engine is chosen here and the field stays null.
  EXPECT_EQ(plain.soundEngine, nullptr);  // the real engine is made at start-up
  // With no data path passed, the default table is the bare name, taken relative to the working
  // folder.
  EXPECT_EQ(plain.scoresFile, "highscore.bin");
  EXPECT_EQ(plain.settings, remembered);
  EXPECT_EQ(plain.settingsFile, SETTINGS);

  // Every run option is given at once, so each field of the result can be checked against one
  // choice.
  StartupOptions chosen = OptionsForRun(
      ParseCommandLine({"-f", "-q", "--seed", "7", "--scores", "/tmp/t.bin"}, SETTINGS),
      remembered, SETTINGS);
  EXPECT_TRUE(chosen.fullScreen);
  EXPECT_FALSE(chosen.seedFromClock);
  // An explicit seed turns off seedFromClock and is handed through unchanged.
  EXPECT_EQ(chosen.seed, 7);
  // ASSERT stops the test before the engine is dereferenced when -q did not produce one.
  ASSERT_NE(chosen.soundEngine, nullptr);
  EXPECT_TRUE(chosen.soundEngine->IsSilent());
  EXPECT_EQ(chosen.scoresFile, "/tmp/t.bin");
  // What is remembered stays as it was: -f holds for this run only.
  EXPECT_EQ(chosen.settings, remembered);
}

// The fourth argument gives the data-folder table used by an installed game.
TEST(CommandLineTest, TheInstalledGameKeepsItsTableInTheDataFolderUnlessScoresNamesAnother) {
  const std::filesystem::path data = "/home/p/.local/share/starwrack/highscore.bin";
  const StartupOptions installed =
      OptionsForRun(ParseCommandLine({}, SETTINGS, data), {}, SETTINGS, data);
  EXPECT_EQ(installed.scoresFile, data.string());
  // scoresInDataFolder is true only when the table falls back to the default rather than coming
  // from --scores.
  EXPECT_TRUE(installed.scoresInDataFolder);
  EXPECT_NE(Usage(SETTINGS, data).find("kept in " + data.string()), std::string::npos);

  const StartupOptions named = OptionsForRun(
      ParseCommandLine({"--scores", "/tmp/t.bin"}, SETTINGS, data), {}, SETTINGS, data);
  EXPECT_EQ(named.scoresFile, "/tmp/t.bin");
  EXPECT_FALSE(named.scoresInDataFolder);

  // Without a home the table is kept in memory, and the help says so.
  const StartupOptions homeless =
      OptionsForRun(ParseCommandLine({}, SETTINGS, std::filesystem::path()), {}, SETTINGS,
                    std::filesystem::path());
  EXPECT_EQ(homeless.scoresFile, "");
  // Even with no file, the table still counts as the default one.
  EXPECT_TRUE(homeless.scoresInDataFolder);
  EXPECT_NE(Usage(SETTINGS, std::filesystem::path()).find("memory only"), std::string::npos);
}

// A recording replaces the file at its name when it ends: it is refused (before anything opens)
// where that would be the table or the settings under any name, or a FIFO or a device.
TEST(CommandLineTest, ARecordingMayReplaceOnlyARegularFileThatIsNeitherTableNorSettings) {
  // Every file below is made inside a temporary folder, so names, links and FIFOs can be created
  // freely.
  TempDir dir;
  const std::string table = dir.file("t.bin");
  const std::filesystem::path settings = dir.file("settings");
  const std::filesystem::path data = dir.file("data.bin");
  // Each plain file holds one byte, which is what the size checks at the end rely on.
  for (const std::string& file : {table, settings.string(), data.string(), dir.file("old.rec")}) {
    std::ofstream(file) << "x";
  }
  // A symbolic link and a hard link both reach the table under other names; the hard link is the
  // same file with no link to follow, so comparing paths alone would not catch it.
  std::filesystem::create_symlink(table, dir.file("table-link"));
  std::filesystem::create_hard_link(table, dir.file("table-hard"));
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  // Relative link targets resolve against the link's own folder, so "fifo-link" leads to the FIFO
  // in the temporary folder.
  std::filesystem::create_symlink("fifo", dir.file("fifo-link"));
  std::filesystem::create_symlink("old.rec", dir.file("rec-link"));
  // What may stand where the recording is written as the game goes: a part left by a crash,
  // and what may not.
  std::ofstream(dir.file("crashed.rec.part")) << "x";
  ASSERT_EQ(mkfifo(dir.file("fifo.rec.part").c_str(), 0600), 0);
  std::filesystem::create_symlink("data.bin", dir.file("link.rec.part"));
  std::filesystem::create_directory(dir.file("folder.rec.part"));
  // "to-fifo.rec" leads to "fifo.rec", which does not exist; its .part, though, is a FIFO.
  std::filesystem::create_symlink("fifo.rec", dir.file("to-fifo.rec"));

  struct Case {
    std::vector<std::string> args;
    // Passed as the data-folder table; nullopt means the default table is the bare
    // "highscore.bin".
    DataScoresFile dataScores;
    // Matched as a substring of the refusal's first line, so the full path in front need not be
    // spelled out.
    std::string refusal = "";  ///< part of the refusal; empty: taken
    std::string record = "";   ///< the file recorded to, when taken
  };
  const std::string isTable = "over the high-score table's file";
  const std::string notRegular = "is not a regular file";
  // Each case names one place to record to; a refusal must come from where that file or its .part
  // would land, as in the case whose table is "t.bin.part" and whose recording is "t.bin".
  const Case cases[] = {
      {{"--scores", table, "--record", table}, std::nullopt, isTable},
      {{"--scores", table, "--record", dir.path() + "/./t.bin"}, std::nullopt, isTable},
      {{"--scores", table, "--record", dir.file("table-link")}, std::nullopt, isTable},
      {{"--scores", table, "--record", dir.file("table-hard")}, std::nullopt, isTable},
      // The recording is written into FILE.part as the game goes.
      {{"--scores", table + ".part", "--record", table}, std::nullopt, isTable},
      {{"--record", "highscore.bin"}, std::nullopt, isTable},  // the build folder's game
      {{"--record", data.string()}, data, isTable},             // the installed game's
      {{"--record", settings.string()}, std::nullopt, "over the settings file"},
      {{"--record", dir.file("fifo")}, std::nullopt, notRegular},
      {{"--record", dir.file("fifo-link")}, std::nullopt, notRegular},
      {{"--record", "/dev/null"}, std::nullopt, notRegular},
      {{"--scores", table, "--record", dir.file("old.rec")}, std::nullopt, "", dir.file("old.rec")},
      {{"--record", dir.file("new.rec")}, data, "", dir.file("new.rec")},
      // A link is written through: the recording goes where it leads.
      {{"--record", dir.file("rec-link")}, std::nullopt, "", dir.file("old.rec")},
      {{"--record", dir.file("crashed.rec")}, std::nullopt, "", dir.file("crashed.rec")},
      {{"--record", dir.file("fifo.rec")}, std::nullopt, "fifo.rec.part' " + notRegular},
      {{"--record", dir.file("to-fifo.rec")}, std::nullopt, "fifo.rec.part' " + notRegular},
      {{"--record", dir.file("folder.rec")}, std::nullopt, "folder.rec.part' " + notRegular},
      {{"--record", dir.file("link.rec")}, std::nullopt, "link.rec.part' is a link"},
  };
  // The last argument is the recording's name, so the trace shows which one was judged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    // The temporary settings file is passed in, so recording over it can be recognised.
    const CommandLine line = ParseCommandLine(c.args, settings, c.dataScores);
    if (c.refusal.empty()) {
      EXPECT_EQ(line.action, Outcome::Play) << line.err;
      // Taken recordings report the file that will actually be written, so "rec-link" reports
      // "old.rec".
      EXPECT_EQ(line.recordFile, c.record);
    } else {
      EXPECT_EQ(line.action, Outcome::Refuse);
      EXPECT_EQ(line.exitCode, 2);
      // The refusal text must be on the first line; the rest is the usage.
      EXPECT_NE(FirstLine(line.err).find(c.refusal), std::string::npos) << line.err;
    }
  }
  // After every case the FIFOs are still FIFOs and the table and data file still hold one byte, so
  // no case replaced or wrote to them.
  EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo")));
  EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo.rec.part")));
  EXPECT_EQ(std::filesystem::file_size(table), 1u);
  EXPECT_EQ(std::filesystem::file_size(data), 1u);
}

// Help or a version that could not be written has not been shown: the real program says so in
// one line and ends with 1, as the tools of the system do.
TEST(CommandLineTest, HelpOrVersionThatCannotBeWrittenEndsWithOneLineAndExitCodeOne) {
  // The build supplies the binary's path in this variable, and the test cannot run without it.
  const char* binary = std::getenv("STARWRACK_BINARY");
  ASSERT_NE(binary, nullptr) << "the build names the game's binary";
  TempDir dir;
  const std::string errors = dir.file("stderr");
  // The binary is quoted for the shell; stdout goes to the given file, stderr to the errors file,
  // and stdin comes from /dev/null. A run ended by a signal gives -1, so it never matches an exit
  // code.
  auto run = [&](const std::string& args, const std::string& output) {
    const std::string command = "'" + std::string(binary) + "' " + args + " >" + output + " 2>" +
                                errors + " </dev/null";
    // The ">" and "2>" redirections truncate their files first, so each read shows only the latest
    // run.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // Reads the whole file into a string; an unreadable file reads as empty.
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Case {
    const char* args;
    const char* firstLine;
  };
  const Case cases[] = {{"--version", "starwrack 1.0.0"},
                        {"-V", "starwrack 1.0.0"},
                        {"--help", "Usage: starwrack [OPTION]..."},
                        {"-h", "Usage: starwrack [OPTION]..."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Writes to /dev/full fail with no space left, so the help or version cannot be shown, and
    // exit code 1 is required.
    EXPECT_EQ(run(c.args, "/dev/full"), 1);
    // The whole of stderr is checked, so exactly one error line must be printed.
    EXPECT_EQ(read(errors), "starwrack: write error: No space left on device\n");
    // Where the text can be written it is, and the program ends well.
    EXPECT_EQ(run(c.args, dir.file("out")), 0);
    EXPECT_EQ(read(errors), "");
    EXPECT_EQ(FirstLine(read(dir.file("out"))), c.firstLine);
  }
  // A refusal still ends with 2 whatever its output would have been.
  EXPECT_EQ(run("--bogus", "/dev/full"), 2);
  EXPECT_EQ(FirstLine(read(errors)), "starwrack: unrecognized option '--bogus'");
}

}  // namespace
