// The main of every test program: tests run without a display or sound device of their own
// unless they open one, and a test's EndProgram is recorded instead of ending the process.
//
// A program whose tests all passed but some of which skipped themselves (GTEST_SKIP, with the
// reason) exits with SKIPPED_EXIT, which CTest counts as skipped. Every other end fails: a failing
// SetUpTestSuite marks its tests "skipped" in the output, but the run has failed, and so has a
// run the leak checker ends with its own exit code after the tests.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/loop/App.h"

namespace {

// Every test starts with a handler that fails it when the game ends the program: ending the
// process would skip the test's remaining checks and report it as passed. Tests that expect the
// end install their own handler.
class EndProgramFailsTheTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    SetEndProgramHandler(
        [] { ADD_FAILURE() << "EndProgram was reached: the program would have ended here"; });
  }
};

// Told to CTest as the tests' SKIP_RETURN_CODE (tests/CMakeLists.txt).
constexpr int SKIPPED_EXIT = 77;

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new EndProgramFailsTheTest);
  // Non-zero when a test, a suite's set-up or tear-down failed, even if the output then says
  // "SKIPPED" for the tests of that suite.
  if (RUN_ALL_TESTS() != 0) return 1;
  return ::testing::UnitTest::GetInstance()->skipped_test_count() > 0 ? SKIPPED_EXIT : 0;
}
