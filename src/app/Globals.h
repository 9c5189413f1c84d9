// The long-lived objects of the game. Start-up creates each once (StartUp in Startup.h); only
// `world` and `physicsWorld` are replaced, by the play states at the start of every wave.
// Each global is defined in Globals.cpp.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Screen.h"
#include "platform/graphics/Image.h"
#include "platform/sound/Sound.h"
#include "render/VectorFont.h"
#include "screens/TableBytes.h"

class b2World;
class b2Body;
class TSettings;
class TWorld;
class TGameField;
class TRenderer;
class TStarField;
class TStar;
class TParticleList;
class THighScore;
class TFSMMachine;
class TPauseControl;
class TVolumeControl;
struct tri;

/// Frees an engine world together with the tags its bodies own.
struct PhysicsWorldDeleter {
  void operator()(b2World* w) const;
};

// Physics
extern std::unique_ptr<TSettings> settings;
extern std::unique_ptr<TWorld> world;
extern std::unique_ptr<b2World, PhysicsWorldDeleter> physicsWorld;
extern b2Body* shipBody;  ///< the ship's body in the current wave, null between waves
extern std::vector<tri> cometList;  ///< the triangles of the outline built last

// Playfield and presentation
extern std::unique_ptr<TGameField> gameField;
extern std::unique_ptr<TRenderer> renderer;
extern std::unique_ptr<TStarField> starField;
extern std::vector<TStar> starList;  ///< the stars of `starField`, in the order they are drawn
extern TParticleList particleList;   ///< every live particle, in creation order

// High-score table
extern std::array<std::string, 10> scoreNames;
extern std::array<int, 10> scoreValues;
extern std::unique_ptr<THighScore> highScore;
extern std::string scoreFile;  ///< the table's file, empty: kept in memory; start-up sets it
/// While a recording is replayed, the table's file as the recording found it: the table is read
/// from and saved to it instead of scoreFile. Empty otherwise.
extern std::optional<TableBytes> scoreMemory;
/// The player has been told that the table cannot be kept in its file: said once a run, however
/// often a save fails. Start-up clears it.
extern bool scoreSaveReported;
extern int score;  ///< the running score of the game

// The joysticks plugged in, as the title last listed them: pairs of (present flag, port number)
extern std::vector<int> joystickPorts;

// Images
extern TImagePtr imgSpark, imgPowerUp, imgWeaponUp, imgCompass, imgCompassG, imgKeys,
    imgJoystick, imgCometTexture, imgParticleDust, imgParticleCometExplosion,
    imgParticleShipEngine, imgComet, imgSplinter, imgLineTest;

// Sound
extern std::unique_ptr<TISoundEngine> soundEngine;
extern TISoundSource *sndLaserShot1, *sndExplo1, *sndLaserShot2, *sndBoo1, *sndPowerUp1,
    *sndShieldsUp1, *sndFrequence1, *sndWarning;

// The game's flow
extern std::unique_ptr<TFSMMachine> stateMachine;

// The player's own controls around the game: pause, volumes, remembered settings
extern std::unique_ptr<TPauseControl> pauseControl;
extern std::unique_ptr<TVolumeControl> volumeControl;
