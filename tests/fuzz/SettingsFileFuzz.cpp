// Feeds arbitrary bytes to the game as its settings file's text. The sanitizers catch bad reads
// and undefined arithmetic; the checks below catch settings that do not survive their own file:
// whatever the reader accepts has controls the game can use, is written back, and reads again
// to the same settings without a single complaint.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/PlayerSettings.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "settings fuzz: %s\n--- written ---\n%s", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> warnings;
  const PlayerSettings settings = ParsePlayerSettings(text, warnings);
  const std::string written = FormatPlayerSettings(settings);
  if (!Usable(settings.controls)) Fail("controls the game cannot use were accepted", written);
  for (const std::string& warning : warnings) {
    // One line each, and nothing from the file that a terminal would take as a command.
    for (const char c : warning) {
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) {
        Fail("a warning holds a control character or a byte outside ASCII", written);
      }
    }
  }
  std::vector<std::string> again;
  const PlayerSettings reread = ParsePlayerSettings(written, again);
  if (!again.empty()) Fail(("the written file draws a warning: " + again.front()).c_str(), written);
  if (!(reread == settings)) Fail("the written file reads back as other settings", written);
  return 0;
}
