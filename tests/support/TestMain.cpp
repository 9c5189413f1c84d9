// The main of every test program: tests run without a display or sound device of their own
// unless they open one, and a test's EndProgram is recorded instead of ending the process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/App.h"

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

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new EndProgramFailsTheTest);
  return RUN_ALL_TESTS();
}
