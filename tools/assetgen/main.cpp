// The asset generator: paints the game's pictures, synthesises its sounds and makes the contact
// sheet. tools/make-assets.sh builds and runs it; the results are committed under assets/.
//
//   assetgen images DIR       writes the 18 pictures into DIR
//   assetgen sounds DIR       writes the 9 sounds into DIR as 16-bit WAV files
//   assetgen sheet DIR OUT    writes the contact sheet of the pictures in DIR to OUT
//   assetgen icons DIR        writes the game's icon at the sizes desktops ask for into DIR
#include <cstdio>
#include <functional>
#include <string>

#include "Art.h"
#include "ContactSheet.h"
#include "Sounds.h"

namespace {

struct Picture {
  const char* file;
  std::function<Raster()> paint;
};

bool WriteImages(const std::string& dir) {
  const Picture pictures[] = {
      {"ShipEnemy.png", PaintShipEnemy},
      {"Spark.png", PaintSpark},
      {"PowerUp.png", PaintPowerUp},
      {"WeaponUp.png", PaintWeaponUp},
      {"Ship.png", PaintShip},
      {"ShipAnim.png", PaintShipStrip},
      {"ShipExplosion.png", PaintShipExplosion},
      {"Compass.png", PaintCompass},
      {"CompassG.png", PaintCompassNeutral},
      {"tasten.png", PaintKeys},
      {"Joystick.png", PaintJoystick},
      {"TexAster.png", PaintRockTextures},
      {"ParticleDust.png", PaintDust},
      {"ParticleCometExplosion.png", PaintCometDebris},
      {"ParticleShipEngine.png", PaintEngineGlow},
      {"Comet.png", PaintComet},
      {"Splinter.png", PaintSplinter},
      {"LineTest1.png", PaintLineTest},
  };
  for (const Picture& p : pictures) {
    std::string path = dir + "/" + p.file;
    if (!WritePng(path, p.paint().ToPng())) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

// The sizes of the hicolor icon theme that desktops and menus look up.
bool WriteIcons(const std::string& dir) {
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    std::string path = dir + "/starwrack-" + std::to_string(size) + ".png";
    if (!WritePng(path, PaintIcon(size).ToPng())) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "images" && argc == 3) return WriteImages(argv[2]) ? 0 : 1;
  if (mode == "sounds" && argc == 3) return WriteSounds(argv[2]) ? 0 : 1;
  if (mode == "icons" && argc == 3) return WriteIcons(argv[2]) ? 0 : 1;
  if (mode == "sheet" && argc == 4) return MakeContactSheet(argv[2], argv[3]) ? 0 : 1;
  std::fprintf(stderr, "usage: assetgen images DIR | sounds DIR | icons DIR | sheet DIR OUT.png\n");
  return 2;
}
