#include "platform/loop/App.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/files/EmbeddedFiles.h"
#include "platform/sound/Sound.h"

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

// Checked as the process ends, after EndProgram has done its work: the music no longer plays and
// the audio device is closed.
void ExitUnlessTheSoundStopped() {
  if (Mix_PlayingMusic() != 0) {
    std::fputs("the music still plays\n", stderr);
    _exit(3);
  }
  if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
    std::fputs("the audio device is still open\n", stderr);
    _exit(4);
  }
}

TEST(AppTest, EndProgramStopsTheSoundAndExitsWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetEndProgramHandler(nullptr);  // the real end, not the tests' record of it
        RegisterEmbeddedAssets();
        std::unique_ptr<TISoundEngine> engine = CreateSoundEngine();
        if (engine->IsSilent()) _exit(5);
        const EmbeddedFile* music = FindEmbeddedFile("Sounds\\Music2.mp3");
        engine->AddSoundSourceFromMemory(music->data, music->size, "Sounds\\Music2.mp3", true);
        TISoundPtr playing = engine->Play2D("Sounds\\Music2.mp3", true, false, true, false, false);
        if (!playing || playing->IsFinished() || Mix_PlayingMusic() == 0) _exit(6);
        std::atexit(ExitUnlessTheSoundStopped);
        HideMouse();  // no display: nothing to hide
        EndProgram();
        std::abort();  // not reached
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
