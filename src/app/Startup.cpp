#include "app/Startup.h"

#include <box2d/b2_world.h>
#include <malloc.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/Globals.h"
#include "controls/PauseControl.h"
#include "controls/VolumeControl.h"
#include "fsm/FSMMachine.h"
#include "fsm/GameStates.h"
#include "fsm/ProgramEndMessage.h"
#include "fsm/StateIds.h"
#include "objects/GameField.h"
#include "objects/HumanPlayer.h"
#include "physics/Settings.h"
#include "controls/ControlBindings.h"
#include "physics/Tri.h"
#include "physics/UserData.h"
#include "physics/World.h"
#include "platform/loop/App.h"
#include "platform/loop/BackgroundTask.h"
#include "platform/graphics/DisplayCheck.h"
#include "platform/files/EmbeddedFiles.h"
#include "platform/input/Events.h"
#include "platform/graphics/Graphics.h"
#include "platform/loop/MainLoop.h"
#include "base/Random.h"
#include "render/ParticleList.h"
#include "render/Renderer.h"
#include "render/StarField.h"
#include "screens/HighScore.h"
#include "screens/Joysticks.h"

namespace {

// About twice the most particles seen alive at once in a game of all three waves.
constexpr int PARTICLE_SLOTS = 2048;

constexpr int IMAGE_FLAGS = FILTEREDIMAGE | MIPMAPPEDIMAGE;
const char* const MUSIC = "Sounds\\Music2.mp3";
// The ship, from the same art as the desktop's icon; the window manager scales it as it needs.
const std::string WINDOW_ICON = std::string(INCBIN_PREFIX) + "Icons\\starwrack-64.png";

// Images are decoded away from the display, handle at their centre, and uploaded once it is open.
TImagePtr LoadStrip(const char* name, int cellW, int cellH, int count) {
  return DecodeAnimImage(std::string(INCBIN_PREFIX) + name, cellW, cellH, 0, count, IMAGE_FLAGS,
                         true);
}

TImagePtr Load(const char* name) { return LoadStrip(name, 0, 0, 1); }

bool WaveInPlay() {
  const TFSMState* state = stateMachine ? stateMachine->m_currentState : nullptr;
  const int id = state ? state->m_type : 0;
  return id == STATE_PLAY_WAVE1 || id == STATE_PLAY_WAVE2 || id == STATE_PLAY_WAVE3;
}

// Over every frame, whatever state drew it: the banner of a paused wave and the volumes.
void DrawPlayerOverlays() {
  pauseControl->beforeOverlays(volumeControl->showing() && WaveInPlay());
  pauseControl->drawOverlay();
  volumeControl->draw();
}

TISoundSource* AddSound(const char* name) {
  const EmbeddedFile* file = FindEmbeddedFile(name);
  if (!file) return nullptr;
  // The embedded bytes live as long as the program: the engine needs no copy of them.
  return soundEngine->AddSoundSourceFromMemory(file->data, file->size, name, false);
}

// The player's ship's images, for the ship made meanwhile.
struct ShipImages {
  TImagePtr image, anim, explosion;
};

void LoadImages(ShipImages& ship) {
  imgSpark = Load("Graphics\\Spark.png");
  imgPowerUp = Load("Graphics\\PowerUp.png");
  imgWeaponUp = Load("Graphics\\WeaponUp.png");
  imgCompass = Load("Graphics\\Compass.png");
  imgCompassG = Load("Graphics\\CompassG.png");
  imgKeys = Load("Graphics\\tasten.png");
  imgJoystick = Load("Graphics\\Joystick.png");
  imgCometTexture = LoadStrip("Graphics\\TexAster.png", 128, 128, 7);
  imgParticleDust = Load("Graphics\\ParticleDust.png");
  imgParticleCometExplosion = Load("Graphics\\ParticleCometExplosion.png");
  imgParticleShipEngine = Load("Graphics\\ParticleShipEngine.png");
  imgComet = Load("Graphics\\Comet.png");
  imgSplinter = Load("Graphics\\Splinter.png");
  imgLineTest = Load("Graphics\\LineTest1.png");
  ship.image = Load("Graphics\\Ship.png");
  ship.anim = LoadStrip("Graphics\\ShipAnim.png", 35, 34, 4);
  ship.explosion = LoadStrip("Graphics\\ShipExplosion.png", 32, 32, 19);
}

void UploadImages(const ShipImages& ship) {
  for (const TImagePtr& image :
       {imgSpark, imgPowerUp, imgWeaponUp, imgCompass, imgCompassG, imgKeys, imgJoystick,
        imgCometTexture, imgParticleDust, imgParticleCometExplosion, imgParticleShipEngine,
        imgComet, imgSplinter, imgLineTest, ship.image, ship.anim, ship.explosion}) {
    UploadImage(image.get());
  }
}

void LoadSounds() {
  // The music's source is found again by its name when it is played.
  AddSound(MUSIC);
  sndLaserShot1 = AddSound("Sounds\\LaserShot1.mp3");
  sndExplo1 = AddSound("Sounds\\Explo1.mp3");
  sndLaserShot2 = AddSound("Sounds\\LaserShot2.mp3");
  sndBoo1 = AddSound("Sounds\\Boo1.mp3");
  sndPowerUp1 = AddSound("Sounds\\PowerUp1.mp3");
  sndShieldsUp1 = AddSound("Sounds\\ShieldsUp1.mp3");
  sndFrequence1 = AddSound("Sounds\\Frequence1.mp3");
  sndWarning = AddSound("Sounds\\Warning.mp3");
}

// The installed game's table lives in the player's data folder, made here when missing. When it
// cannot be made or written the game still plays: the table is read if it is there and kept in
// memory, and the player learns why nothing is saved.
void PrepareScoresFolder(const std::string& file) {
  if (file.empty()) {
    std::fprintf(stderr,
                 "starwrack: neither XDG_DATA_HOME nor HOME is set: the high-score table is kept "
                 "in memory for this run\n");
    scoreSaveReported = true;
    return;
  }
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error && access(folder.c_str(), W_OK | X_OK) != 0) {
    error = std::error_code(errno, std::generic_category());
  }
  if (error) {
    std::fprintf(stderr,
                 "starwrack: cannot keep the high-score table in %s (%s): it is kept in memory "
                 "for this run\n",
                 folder.c_str(), error.message().c_str());
    scoreSaveReported = true;  // a save that fails later says nothing new
  }
}

// A software GL driver allocates and frees buffers the size of the frame every frame. Left to
// itself the allocator hands such blocks back to the system as they are freed and takes fresh
// pages for the next frame, each of them a page fault: at 800 x 600 that cost over a
// millisecond of processor time a frame. Kept, the same memory serves every frame.
void KeepFreedMemory() {
  constexpr int MMAP_FROM_BYTES = 32 * 1024 * 1024;
  constexpr int TRIM_FROM_BYTES = 64 * 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, MMAP_FROM_BYTES);
  mallopt(M_TRIM_THRESHOLD, TRIM_FROM_BYTES);
}

}  // namespace

bool OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Opened the other way round from its use, it fails as a closed one does: input reads
    // nothing, output is lost, and writing the help or the closing line there is still an error
    // to report. The lowest free number is taken, and those below this one are open by now.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (opened != fd) {
      if (opened >= 0) close(opened);
      return false;
    }
  }
  return true;
}

bool StartUp(StartupOptions options) {
  KeepFreedMemory();
  RegisterEmbeddedAssets();
  ClearTerminate();
  starList.clear();
  physicsWorld.reset();
  if (options.openGraphics) SetWindowClass(STARWRACK_APP_ID);
  // Without a display nobody would see the game: it ends before anything is made.
  if (options.openGraphics && !CheckDisplay()) return false;

  OpenJoysticks();
  joystickPorts = EnumerateJoysticks();
  SeedRnd(options.seedFromClock ? FreshSeed() : options.seed);

  // Most of start-up is the display and its driver opening. Meanwhile a second thread decodes
  // the images and the sound effects (in the browser, which has no threads, they are decoded
  // first); nothing here touches them or the sound engine until it is done. The audio device
  // opens first: the display's set-up must not run beside it.
  soundEngine = options.soundEngine ? std::move(options.soundEngine) : CreateSoundEngine();
  ShipImages shipImages;
  BackgroundTask loader([&shipImages, images = options.openGraphics] {
    if (images) LoadImages(shipImages);
    LoadSounds();
    EndThread();
  });

  // A depth asks for full screen; without one the frame opens in a window, at the size the
  // player last gave it.
  SetWindowedSize(options.settings.windowWidth, options.settings.windowHeight);
  if (options.openGraphics) SetWindowIcon(WINDOW_ICON);
  if (options.openGraphics &&
      !OpenGraphics(SCREEN_WIDTH, SCREEN_HEIGHT, options.fullScreen ? 32 : 0, SCREEN_HZ, 0)) {
    loader.join();
    ShutDown();
    return false;
  }
  SetOrigin(SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2);
  AutoMidHandle(true);
  HideMouse();

  volumeControl = std::make_unique<TVolumeControl>(options.settings, options.settingsFile);
  // The player's keys apply in waves only: elsewhere every key means what the screen says.
  UseBindings(options.settings.controls, WaveInPlay);
  pauseControl = std::make_unique<TPauseControl>();
  SetFrameOverlay(DrawPlayerOverlays);

  settings = std::make_unique<TSettings>();
  scoreFile = options.scoresFile;
  scoreSaveReported = false;
  if (options.scoresInDataFolder) PrepareScoresFolder(scoreFile);
  scoreMemory = std::move(options.tableInMemory);
  scoreNames.fill("");
  scoreValues.fill(0);
  score = 0;
  highScore = std::make_unique<THighScore>();
  highScore->LoadFile();
  cometList.clear();
  particleList.clear();
  // The busiest explosions of a wave, so that no particle in play touches the heap.
  particleList.reserve(PARTICLE_SLOTS);
  world = std::make_unique<TWorld>();
  PrepareEngineWorld();

  gameField = std::make_unique<TGameField>();
  gameField->setSize(0, 0, static_cast<int>(settings->PlayFieldW),
                     static_cast<int>(settings->PlayFieldH));
  renderer = std::make_unique<TRenderer>();
  renderer->_gameField = gameField.get();

  auto ship = std::make_unique<THumanPlayer>();
  ship->_playerNo = 1;
  ship->_type = "human";
  ship->_resetPlayer();
  THumanPlayer* player = ship.get();
  gameField->addPlayer(std::move(ship));

  loader.join();
  UploadImages(shipImages);
  player->_image = std::move(shipImages.image);
  player->_anim = std::move(shipImages.anim);
  player->_animExplosion = std::move(shipImages.explosion);
  soundEngine->Play2D(MUSIC, true, false, false, true, false);

  starField = std::make_unique<TStarField>();
  starField->fill(100);

  stateMachine = std::make_unique<TFSMMachine>();
  stateMachine->Create(1, nullptr);
  std::vector<std::unique_ptr<TFSMState>> states = CreateGameStates();
  TFSMState* title = states.front().get();
  for (auto& state : states) stateMachine->AddState(std::move(state));
  stateMachine->SetDefaultState(title);
  stateMachine->Reset();
  return true;
}

void RunFrame() {
  volumeControl->update();
  const bool paused = pauseControl->update(WaveInPlay());
  volumeControl->setPaused(paused);
  if (paused) {
    // A close request or Escape may have ended the program meanwhile (only where a test
    // stands in for its end is there anything left to do).
    if (!AppTerminate()) pauseControl->showPausedFrame();
    return;
  }
  stateMachine->UpdateMachine(0);
}

void RunMainLoop(const std::function<void()>& afterwards) {
  RunFrames(SCREEN_HZ, RunFrame, [afterwards] {
    // The close request came in while the last frame was presented. The current state may hold
    // something the player must not lose (a new high score being named): it keeps it now.
    stateMachine->HandleMessage(TProgramEndMessage{});
    if (afterwards) afterwards();
  });
}

void ShutDown() {
  SetFrameOverlay(nullptr);
  UseBindings(ControlBindings{}, nullptr);
  if (pauseControl) pauseControl->reset();
  pauseControl.reset();
  volumeControl.reset();
  if (stateMachine) stateMachine->Free();
  stateMachine.reset();
  highScore.reset();
  scoreMemory.reset();
  starField.reset();
  particleList.clear();
  renderer.reset();
  gameField.reset();
  world.reset();
  physicsWorld.reset();
  FreeEngineWorld();
  FreeSpareUserData();
  shipBody = nullptr;
  cometList.clear();
  settings.reset();
  starList.clear();
  imgSpark = imgPowerUp = imgWeaponUp = imgCompass = imgCompassG = imgKeys = imgJoystick =
      imgCometTexture = imgParticleDust = imgParticleCometExplosion = imgParticleShipEngine =
          imgComet = imgSplinter = imgLineTest = nullptr;
  sndLaserShot1 = sndExplo1 = sndLaserShot2 = sndBoo1 = sndPowerUp1 = sndShieldsUp1 =
      sndFrequence1 = sndWarning = nullptr;
  soundEngine.reset();
  CloseGraphics();
}
