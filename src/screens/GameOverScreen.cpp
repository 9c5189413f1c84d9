/*
 * Draws the game-over page: the star field set to a slow drift along z, then two lines of
 * near-white vector text passed to drawGlowing.
 */
#include "screens/GameOverScreen.h"

#include "app/Globals.h"
#include "render/StarField.h"
#include "render/VectorText.h"

void TGameOverScreen::updateStarfield() {
  starField->_setDir(0, 0, -0.01f, 1);
  starField->draw();
}

void TGameOverScreen::renderStuff() {
  drawGlowing([] {
    SetColor(255, 250, 250);
    DrawVectorText("Game over.", -250, 0, 3, 3);
    DrawVectorText("Go home loser!", -110, 130, 1, 1);
  });
}
