// Feeds arbitrary bytes to the recording reader, and a recording it takes to the replayer, frame
// by frame into the input state. The sanitizers catch bad reads and undefined arithmetic; the
// checks below catch a recording taken that the replay could not play as it is, or that its
// own bytes cut short would read as more.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/loop/App.h"
#include "platform/loop/Clock.h"
#include "platform/input/Input.h"
#include "replay/Recording.h"
#include "replay/Replayer.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "recording fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Recording recording;
  std::string error;
  if (!ParseRecording(bytes, recording, error)) {
    if (error.empty() || error.find('\n') != std::string::npos) Fail("a refusal is not one line");
    return 0;
  }
  if (recording.frames.empty()) Fail("a recording without frames was taken");
  if (recording.rulesVersion != RULES_VERSION) Fail("a recording of other rules was taken");
  std::int64_t last = recording.startClockMs;
  std::size_t events = 0;
  for (const RecordedFrame& frame : recording.frames) {
    if (frame.clockMs < last || frame.clockMs > INT_MAX) Fail("the clock ran backwards or over");
    if (frame.firstEvent != events) Fail("a frame's events are not where they belong");
    events += frame.eventCount;
    last = frame.clockMs;
  }
  if (events != recording.events.size()) Fail("events belong to no frame");
  // Cut short, a file holds no more than it did, and never reads as finished.
  Recording shorter;
  std::string ignored;
  if (ParseRecording(bytes.substr(0, size - 1), shorter, ignored) &&
      (shorter.finished || shorter.frames.size() > recording.frames.size())) {
    Fail("a file cut short read as more than it was");
  }

  TReplayer replayer(recording);
  replayer.begin();
  for (std::size_t i = 0; i < recording.frames.size(); ++i) {
    replayer.pumped();
    if (MilliSecs() != recording.frames[i].clockMs) {
      Fail("the replay's clock is not the recorded one");
    }
  }
  replayer.pumped();
  if (!replayer.exhausted()) Fail("the replay did not end with its recording");
  replayer.end();
  Input().releaseAll();
  Input().flushKeys();
  Input().flushJoy(-1);
  for (int port = 0; port < MAX_JOYSTICKS; ++port) Input().setJoystick(port, false);
  ClearTerminate();
  return 0;
}
