/*
 * Reads and writes the player's settings, a text of "key = value" lines. ParsePlayerSettings walks
 * the text line by line, and a bad value is replaced by its default with a warning. Key and pad
 * bindings are gathered in RequestedBindings and settled against each other only after the whole
 * text is read. LoadPlayerSettings checks the file's kind and size before reading it and prints at
 * most five warnings. FormatPlayerSettings writes the same keys back, so a saved file reads back
 * unchanged, and SavePlayerSettings replaces the file with that text.
 */
#include "app/PlayerSettings.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/graphics/Graphics.h"
#include "platform/files/Stream.h"

namespace {

// A settings file is a few lines; anything far larger is not one, and is not read whole.
constexpr std::uintmax_t MOST_BYTES = 64 * 1024;
// A damaged file could report a problem on every line: the first few say enough.
constexpr std::size_t MOST_WARNINGS = 5;
// Text from the file quoted in a warning is cut to this length.
constexpr std::size_t MOST_QUOTED = 40;

// Also drops '\r', so a file with CRLF line ends reads like one with LF.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Text from the file as it can be shown on a terminal: control characters and bytes outside
// plain ASCII become '?', and a long text is cut.
std::string Quoted(std::string_view text) {
  // For example, "ab" followed by byte 1 becomes "\"ab?\""; a 45-character text shows its first 40
  // characters, then "...".
  std::string shown = "\"";
  for (std::size_t i = 0; i < text.size() && i < MOST_QUOTED; ++i) {
    // The cast keeps bytes of 128 and above from comparing as negative numbers.
    const auto c = static_cast<unsigned char>(text[i]);
    shown += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
  }
  if (text.size() > MOST_QUOTED) shown += "...";
  return shown + "\"";
}

// Lowers only ASCII A to Z, whatever the locale; every other byte is kept.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return lower;
}

// Matches without regard to case, so "YES" reads as true and "y" is refused; on refusal `value` is
// left as it was.
bool ParseYesNo(std::string_view text, bool& value) {
  const std::string word = Lower(text);
  if (word == "yes" || word == "true" || word == "on" || word == "1") {
    value = true;
    return true;
  }
  if (word == "no" || word == "false" || word == "off" || word == "0") {
    value = false;
    return true;
  }
  return false;
}

// from_chars takes a leading '-' but no '+' or blanks, and all of the text must be used: "5x" is
// refused. A number too large for int is refused too, and `value` changes only on success.
bool ParseWholeNumber(std::string_view text, int least, int most, int& value) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (number < least || number > most) return false;
  value = number;
  return true;
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

// What reading a binding line needs of a kind of control, keys or pad buttons alike.
struct KeyKind {
  using Control = KeyControl;
  using Code = int;
  static constexpr std::size_t COUNT = KEY_CONTROLS;
  static constexpr const char* UNKNOWN = " names no key the game knows: ";
  // KeyByName gives a negative code for a name it does not know.
  static bool ByName(std::string_view name, Code& code) {
    code = KeyByName(name);
    return code >= 0;
  }
  static std::string Name(Code code) { return KeyName(code); }
  static std::string Refusal(Code code) { return KeyRefusal(code); }
  static Code Default(std::size_t i) { return DefaultKey(static_cast<Control>(i)); }
};

struct PadKind {
  using Control = PadControl;
  using Code = PadButton;
  static constexpr std::size_t COUNT = PAD_CONTROLS;
  static constexpr const char* UNKNOWN = " names no pad button: ";
  // PadButton::Count is the answer for a name that is no button.
  static bool ByName(std::string_view name, Code& code) {
    code = ButtonByName(name);
    return code != PadButton::Count;
  }
  static std::string Name(Code code) { return ButtonName(code); }
  static std::string Refusal(Code code) { return ButtonRefusal(code); }
  static Code Default(std::size_t i) { return DefaultButton(static_cast<Control>(i)); }
};

// The bindings of one kind the file asks for, each with the line that asked (0: not asked) and
// the words to report a refusal with. They are settled once the whole file is read: a swapped
// pair is two lines, each naming the other's default.
template <typename Kind>
struct RequestedBindings {
  // A reference into the PlayerSettings being built, so settled codes land there directly; this
  // must not outlive that object.
  std::array<typename Kind::Code, Kind::COUNT>& codes;
  // Line numbers start at 1, so 0 is free to mean "not asked for".
  std::array<int, Kind::COUNT> line{};
  std::array<std::string, Kind::COUNT> where{};
};

// One binding line of the kind; false when the key names no control of it.
template <typename Kind>
bool ParseBinding(const std::string& key, std::string_view value, int number,
                  const std::string& where, RequestedBindings<Kind>& requested,
                  std::vector<std::string>& warnings) {
  // Scans each control of the kind for one whose settings key is `key`.
  for (std::size_t i = 0; i < Kind::COUNT; ++i) {
    if (key != SettingsKey(static_cast<typename Kind::Control>(i))) continue;
    typename Kind::Code code{};
    const std::string fallback = Kind::Name(Kind::Default(i));
    if (!Kind::ByName(value, code)) {
      warnings.push_back(where + key + Kind::UNKNOWN + Quoted(value) + "; using " + fallback);
    } else if (const std::string refusal = Kind::Refusal(code); !refusal.empty()) {
      warnings.push_back(where + key + ": " + refusal + "; using " + fallback);
    } else {
      // A later good line for the same control overwrites an earlier one, line number included.
      requested.codes[i] = code;
      requested.line[i] = number;
      requested.where[i] = where;
      return true;
    }
    requested.codes[i] = Kind::Default(i);
    requested.line[i] = 0;
    return true;
  }
  return false;
}

// Two controls on one key cannot both be: the one the file asked for last (or the one it asked
// for, against a default) goes back to its default, until every control has a key of its own.
// Each round sends one asked-for control back, so it ends.
template <typename Kind>
void SettleDuplicates(RequestedBindings<Kind>& requested, std::vector<std::string>& warnings) {
  auto& codes = requested.codes;
  auto& asked = requested.line;
  // Each change clears `settled`, which ends both inner loops and restarts the scan from the first
  // control, since the reset code can clash with another control.
  for (bool settled = false; !settled;) {
    settled = true;
    for (std::size_t i = 0; i < Kind::COUNT && settled; ++i) {
      for (std::size_t j = 0; j < Kind::COUNT && settled; ++j) {
        // A control left at its default never yields; two defaults that clash are left as they
        // are.
        if (i == j || codes[i] != codes[j] || asked[i] == 0) continue;
        // i was asked for; j either was not, or was asked for earlier in the file.
        if (asked[j] != 0 && asked[j] > asked[i]) continue;
        const auto control = static_cast<typename Kind::Control>(i);
        warnings.push_back(requested.where[i] + SettingsKey(control) + ": " +
                           Kind::Name(codes[i]) + " is " +
                           ControlLabel(static_cast<typename Kind::Control>(j)) +
                           "'s already; using " + Kind::Name(Kind::Default(i)));
        codes[i] = Kind::Default(i);
        // Now counted as a default, it can no longer be sent back, so every round leaves one fewer
        // asked-for control.
        asked[i] = 0;
        settled = false;
      }
    }
  }
}

}  // namespace

// XDG_CONFIG_HOME is used only when it is set, not empty and absolute: a relative "cfg" falls back
// to HOME/.config. With neither, the empty path means the settings are not remembered.
std::filesystem::path SettingsFilePath(const char* xdgConfigHome, const char* home) {
  std::filesystem::path base;
  if (xdgConfigHome && *xdgConfigHome && std::filesystem::path(xdgConfigHome).is_absolute()) {
    base = xdgConfigHome;
  } else if (home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return base / "starwrack" / "settings";
}

// The same choice for the data folder: XDG_DATA_HOME when absolute, else HOME/.local/share, else
// an empty path.
std::filesystem::path DataScoresFilePath(const char* xdgDataHome, const char* home) {
  std::filesystem::path base;
  if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute()) {
    base = xdgDataHome;
  } else if (home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return base / "starwrack" / "highscore.bin";
}

PlayerSettings ParsePlayerSettings(std::string_view text, std::vector<std::string>& warnings) {
  const PlayerSettings defaults;
  PlayerSettings settings;
  RequestedBindings<KeyKind> keys{settings.controls.keys};
  RequestedBindings<PadKind> pads{settings.controls.pad};
  // Counts every line, blank and comment lines too, so warnings give the file's own line numbers.
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // A last line without '\n' takes the rest and empties the text; a '\n' at the very end leaves
    // nothing, so no extra line is counted.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Only a '#' at the start of the trimmed line makes a comment; one after a value belongs to
    // the value.
    if (line.empty() || line.front() == '#') continue;

    const std::string where = "line " + std::to_string(number) + ": ";
    // Split at the first '=', so the value may itself hold '='.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      warnings.push_back(where + Quoted(line) + " is not a key = value line; ignored");
      continue;
    }
    // The key is trimmed and lowered ("FullScreen" matches); the value keeps its case, and
    // ParseYesNo lowers it itself.
    const std::string key = Lower(Trim(line.substr(0, equals)));
    const std::string_view value = Trim(line.substr(equals + 1));

    auto badValue = [&](const std::string& expected, const std::string& fallback) {
      warnings.push_back(where + key + " must be " + expected + ", not " + Quoted(value) +
                         "; using " + fallback);
    };
    // A key given twice takes the later line's value.
    if (key == "fullscreen") {
      if (!ParseYesNo(value, settings.fullScreen)) {
        settings.fullScreen = defaults.fullScreen;
        badValue("yes or no", YesNo(defaults.fullScreen));
      }
    } else if (key == "mute") {
      if (!ParseYesNo(value, settings.muted)) {
        settings.muted = defaults.muted;
        badValue("yes or no", YesNo(defaults.muted));
      }
    } else if (key == "music_volume" || key == "effects_volume") {
      int& volume = key == "music_volume" ? settings.musicVolume : settings.effectsVolume;
      if (!ParseWholeNumber(value, 0, PlayerSettings::VOLUME_STEPS, volume)) {
        volume = PlayerSettings::DEFAULT_VOLUME;
        badValue("a whole number from 0 to 10", std::to_string(PlayerSettings::DEFAULT_VOLUME));
      }
    } else if (key == "window_width" || key == "window_height") {
      const bool across = key == "window_width";
      int& size = across ? settings.windowWidth : settings.windowHeight;
      const int least = across ? MIN_WINDOW_WIDTH : MIN_WINDOW_HEIGHT;
      if (!ParseWholeNumber(value, least, PlayerSettings::MOST_WINDOW_SIZE, size)) {
        // `size` is reset before the warning is built, so "using" names the default.
        size = across ? defaults.windowWidth : defaults.windowHeight;
        badValue("a whole number from " + std::to_string(least) + " to " +
                     std::to_string(PlayerSettings::MOST_WINDOW_SIZE),
                 std::to_string(size));
      }
    } else if (!ParseBinding(key, value, number, where, keys, warnings) &&
               !ParseBinding(key, value, number, where, pads, warnings)) {
      // Quotes the key as written in the file, not lowered.
      warnings.push_back(where + "unknown setting " + Quoted(Trim(line.substr(0, equals))) +
                         "; ignored");
    }
  }
  SettleDuplicates(keys, warnings);
  SettleDuplicates(pads, warnings);
  return settings;
}

namespace {

// Controls in index order, by the names that KeyByName and ButtonByName read back.
std::string FormatBindings(const ControlBindings& controls) {
  std::string text;
  for (int i = 0; i < KEY_CONTROLS; ++i) {
    text += std::string(SettingsKey(static_cast<KeyControl>(i))) + " = " +
            KeyName(controls.keys[i]) + "\n";
  }
  for (int i = 0; i < PAD_CONTROLS; ++i) {
    text += std::string(SettingsKey(static_cast<PadControl>(i))) + " = " +
            ButtonName(controls.pad[i]) + "\n";
  }
  return text;
}

}  // namespace

std::string FormatPlayerSettings(const PlayerSettings& settings) {
  // The heading starts with '#', so the parser skips it when the file is read again.
  return std::string("# STARWRACK's settings, rewritten by the game when one changes.\n") +
         "fullscreen = " + YesNo(settings.fullScreen) + "\n" +
         "music_volume = " + std::to_string(settings.musicVolume) + "\n" +
         "effects_volume = " + std::to_string(settings.effectsVolume) + "\n" +
         "mute = " + YesNo(settings.muted) + "\n" +
         "window_width = " + std::to_string(settings.windowWidth) + "\n" +
         "window_height = " + std::to_string(settings.windowHeight) + "\n" +
         FormatBindings(settings.controls);
}

PlayerSettings LoadPlayerSettings(const std::filesystem::path& file) {
  // An empty path or a missing file gives the defaults without a word.
  if (file.empty()) return {};
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  // Checked before `ec`, so a file that does not exist is not reported as unreadable.
  if (status.type() == std::filesystem::file_type::not_found) return {};
  const std::string name = file.string();
  if (ec || status.type() != std::filesystem::file_type::regular) {
    std::fprintf(stderr,
                 "starwrack: %s is not a file that can be read; using the default settings\n",
                 name.c_str());
    return {};
  }
  // On failure file_size returns the largest uintmax_t, which also exceeds MOST_BYTES; either way
  // the file is reported as too large.
  if (std::filesystem::file_size(file, ec) > MOST_BYTES || ec) {
    std::fprintf(stderr,
                 "starwrack: %s is too large for a settings file; using the default settings\n",
                 name.c_str());
    return {};
  }
  // Read as stored bytes; Trim drops any '\r' the lines carry.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "starwrack: %s cannot be read (%s); using the default settings\n",
                 name.c_str(), std::strerror(errno));
    return {};
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> warnings;
  const PlayerSettings settings = ParsePlayerSettings(text, warnings);
  // With 8 warnings, five are printed and the line below reports the other 3.
  for (std::size_t i = 0; i < warnings.size() && i < MOST_WARNINGS; ++i) {
    std::fprintf(stderr, "starwrack: %s: %s\n", name.c_str(), warnings[i].c_str());
  }
  if (warnings.size() > MOST_WARNINGS) {
    std::fprintf(stderr, "starwrack: %s: %zu more lines cannot be used; ignored\n", name.c_str(),
                 warnings.size() - MOST_WARNINGS);
  }
  return settings;
}

bool SavePlayerSettings(const std::filesystem::path& file, const PlayerSettings& settings,
                        std::string& error) {
  // The same error as the one given for an empty path, which comes from SettingsFilePath when
  // neither variable is set.
  if (file.empty()) {
    error = "no folder for the settings (neither XDG_CONFIG_HOME nor HOME is set)";
    return false;
  }
  // Only a settings file is replaced: a device, a FIFO or a folder in its place, or a file made
  // read-only, is the player's to keep.
  const std::string name = file.string();
  const FileKind kind = KindOfFile(name);
  if (kind == FileKind::Other) {
    error = name + " is not a file the settings can be kept in";
    return false;
  }
  if (kind == FileKind::Regular && !MayWriteFile(name)) {
    error = name + " is read-only";
    return false;
  }
  std::error_code ec;
  // Makes any missing parent folders; an existing folder is no error.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    error = "cannot make " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  return ReplaceFile(name, FormatPlayerSettings(settings), &error);
}
