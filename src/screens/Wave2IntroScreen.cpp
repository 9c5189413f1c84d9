/*
 * Draws the wave 2 announcement, with the score so far, in glowing lettering over stars moving
 * left.
 */
#include "screens/Wave2IntroScreen.h"

#include <string>

#include "app/Globals.h"
#include "render/StarField.h"
#include "render/VectorText.h"

void TWave2IntroScreen::updateStarfield() {
  starField->_setDir(-1, 0, 0, 1);
  starField->draw();
}

void TWave2IntroScreen::renderStuff() {
  // The text is built once, before drawing, because drawGlowing calls the lambda twice per frame.
  const std::string scoreText = "Score: " + std::to_string(score);
  drawGlowing([&] {
    SetColor(255, 250, 250);
    DrawVectorText(scoreText, -160, 0, 1.5f, 1.5f);
    DrawVectorText("Prepare for Wave 2", -230, 80, 1.5f, 1.5f);
    SetColor(250, 0, 0);
    DrawVectorText("ANNOYING GRAVITY", -160, 130, 1, 1);
  });
}
