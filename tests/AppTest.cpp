#include "platform/App.h"

#include <gtest/gtest.h>

#include "platform/EmbeddedFiles.h"
#include "platform/Sound.h"

namespace {

TEST(AppTest, ACloseRequestStaysUntilCleared) {
  ClearTerminate();
  EXPECT_FALSE(AppTerminate());
  RequestTerminate();
  RequestTerminate();
  EXPECT_TRUE(AppTerminate());
  ClearTerminate();
  EXPECT_FALSE(AppTerminate());
}

TEST(AppTest, AnInstalledHandlerRecordsTheEndInsteadOfEndingTheProcess) {
  int ends = 0;
  SetEndProgramHandler([&] { ++ends; });
  EndProgram();
  EndProgram();
  EXPECT_EQ(ends, 2);
  SetEndProgramHandler(nullptr);
}

TEST(AppTest, EndProgramStopsTheSoundAndExitsWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        RegisterEmbeddedAssets();
        std::unique_ptr<TISoundEngine> engine = CreateSoundEngine();
        const EmbeddedFile* music = FindEmbeddedFile("Sounds\\Music2.mp3");
        engine->AddSoundSourceFromMemory(music->data, music->size, "Sounds\\Music2.mp3", true);
        engine->Play2D("Sounds\\Music2.mp3", true, false, false, false, false);
        HideMouse();  // no display: nothing to hide
        EndProgram();
        std::abort();  // not reached
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
