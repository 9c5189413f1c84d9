/*
 * Draws the wave 1 announcement in glowing lettering over stars drifting left.
 */
#include "screens/Wave1IntroScreen.h"

#include "app/Globals.h"
#include "render/StarField.h"
#include "render/VectorText.h"

void TWave1IntroScreen::updateStarfield() {
  // Unlike the title, the field is not rotated each frame.
  starField->_setDir(-1, 0, 0, 1);
  starField->draw();
}

void TWave1IntroScreen::renderStuff() {
  drawGlowing([] {
    SetColor(255, 250, 250);
    DrawVectorText("Prepare for Wave 1", -230, 0, 1.5f, 1.5f);
    SetColor(255, 0, 0);
    DrawVectorText("SIMPLE ACTION", -120, 50, 1, 1);
    DrawVectorText("Shoot'em!", -80, 100, 1, 1);
  });
}
