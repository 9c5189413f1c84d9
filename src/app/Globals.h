// The long-lived objects of the game. Start-up creates each once (StartUp in Startup.h); only
// `world` and `physicsWorld` are replaced, by the play states at the start of every wave.
// Each global is defined in Globals.cpp.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/Sound.h"

class b2World;
class b2Body;
class TSettings;
class TWorld;
class TGameField;
class TRenderer;
class TStarField;
class TStar;
class TParticleSystem;
class THighScore;
class TFSMMachine;

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr int SCREEN_HZ = 85;

// Physics
extern std::unique_ptr<TSettings> settings;
extern std::unique_ptr<TWorld> world;
extern std::unique_ptr<b2World> physicsWorld;
extern b2Body* shipBody;  ///< the ship's body in the current wave, null between waves

// Playfield and presentation
extern std::unique_ptr<TGameField> gameField;
extern std::unique_ptr<TRenderer> renderer;
extern std::unique_ptr<TStarField> starField;

// High-score table
extern std::array<std::string, 10> scoreNames;
extern std::array<int, 10> scoreValues;
extern std::unique_ptr<THighScore> highScore;
extern int score;  ///< the running score of the game

// Joysticks found at start-up: pairs of (present flag, port number)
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
