/*
 * Defines every global that Globals.h declares. Objects at namespace scope in one file are
 * destroyed in reverse order of definition, so the later ones (renderer, playfield, physics,
 * settings) go before the controls, the state machine and the sound engine. The table starts as
 * ten empty names and ten zero scores, and its file starts as HIGHSCORE_FILE_NAME until start-up
 * sets it.
 */
#include "app/Globals.h"

#include <box2d/b2_world.h>

#include "controls/PauseControl.h"
#include "controls/VolumeControl.h"
#include "fsm/FSMMachine.h"
#include "objects/GameField.h"
#include "physics/Settings.h"
#include "physics/Tri.h"
#include "physics/World.h"
#include "render/ParticleList.h"
#include "render/Renderer.h"
#include "render/StarField.h"
#include "screens/HighScore.h"
#include "screens/HighScoreSettings.h"

std::unique_ptr<TStarField> starField;
std::vector<TStar> starList;
TParticleList particleList;

std::array<std::string, 10> scoreNames;
// The braces zero all ten values.
std::array<int, 10> scoreValues{};
std::unique_ptr<THighScore> highScore;
std::string scoreFile(HIGHSCORE_FILE_NAME);
std::optional<TableBytes> scoreMemory;
bool scoreSaveReported = false;
int score = 0;
std::vector<int> joystickPorts;

TImagePtr imgSpark, imgPowerUp, imgWeaponUp, imgCompass, imgCompassG, imgKeys, imgJoystick,
    imgCometTexture, imgParticleDust, imgParticleCometExplosion, imgParticleShipEngine, imgComet,
    imgSplinter, imgLineTest;

std::unique_ptr<TISoundEngine> soundEngine;
// Plain pointers, null until set; they are not freed by these definitions.
TISoundSource *sndLaserShot1 = nullptr, *sndExplo1 = nullptr, *sndLaserShot2 = nullptr,
              *sndBoo1 = nullptr, *sndPowerUp1 = nullptr, *sndShieldsUp1 = nullptr,
              *sndFrequence1 = nullptr, *sndWarning = nullptr;

std::unique_ptr<TFSMMachine> stateMachine;
std::unique_ptr<TPauseControl> pauseControl;
std::unique_ptr<TVolumeControl> volumeControl;

// Defined after the sound engine so that they are destroyed before it: the playfield's ship and
// pickups hold sound handles.
std::unique_ptr<TSettings> settings;
// PhysicsWorldDeleter frees the engine world together with the tags its bodies own.
std::unique_ptr<b2World, PhysicsWorldDeleter> physicsWorld;
std::unique_ptr<TWorld> world;
// A b2Body belongs to its b2World, so this pointer is valid only while the world it came from
// lives.
b2Body* shipBody = nullptr;
std::vector<tri> cometList;
std::unique_ptr<TGameField> gameField;
std::unique_ptr<TRenderer> renderer;
