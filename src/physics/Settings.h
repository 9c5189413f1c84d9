// The constants of the simulation and the playfield. Start-up makes the global `settings`;
// every game object keeps a record of its own with the same values.
#pragma once

class TSettings {
 public:
  float PlayFieldW = 40.0f;  ///< half width of the visible playfield in units; ships wrap here
  float PlayFieldH = 30.0f;  ///< half height of the visible playfield in units
  float WorldW = 50.0f;      ///< half width of the engine world box
  float WorldH = 40.0f;      ///< half height of the engine world box
  float hz = 60.0f;          ///< physics steps per second; one step per displayed frame
  int velocityIterations = 10;
  int positionIterations = 8;
  /// Kept for completeness: the engine keeps its own default (warm starting on).
  bool enableWarmStarting = true;
  bool enableTOI = true;     ///< continuous collision, applied before every step
  bool pause = false;        ///< steps have zero length while set
  bool singleStep = false;   ///< with pause: the next step runs at full length, then clears this
  float bulletSpeed = 50.0f;  ///< shot speed in units per second
  float cometSize = 2.0f;     ///< smallest base radius of a comet
  float cometXSpeed = 30.0f;  ///< scale of comet and pickup speeds along x
  float cometYSpeed = 5.0f;   ///< scale of comet and pickup speeds along y
};
