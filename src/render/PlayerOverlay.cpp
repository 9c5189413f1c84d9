#include "render/PlayerOverlay.h"

#include <string_view>

#include "base/Screen.h"
#include "platform/graphics/Graphics.h"
#include "render/VectorText.h"

namespace {

// The drawing state of the frame's owner, put back when the overlay is done; the overlay
// draws from the default state.
class SavedDrawState {
 public:
  SavedDrawState() {
    SetAlpha(1);
    SetLineWidth(1);
    SetBlend(MASKBLEND);
    SetRotation(0);
    SetScale(1, 1);
    SetOrigin(0, 0);
  }

 private:
  SavedDrawingState _saved;  // made before the state is reset, gone after the overlay
};

void DrawCentred(std::string_view text, float y, float scale) {
  DrawVectorText(text, (SCREEN_WIDTH - VectorTextWidth(text, scale)) / 2, y, scale, scale);
}

// The box outline of one volume step.
void DrawBox(float x, float y, float w, float h) {
  DrawLine(x, y, x + w, y);
  DrawLine(x + w, y, x + w, y + h);
  DrawLine(x + w, y + h, x, y + h);
  DrawLine(x, y + h, x, y);
}

constexpr float LABEL_SCALE = 0.6f;
constexpr float BOX = 10;      // a step's box, pixels
constexpr float BOX_GAP = 4;
constexpr float ROW = 22;      // from one row to the next
constexpr float MARGIN = 14;   // from the frame's edges

void DrawVolumeRow(std::string_view label, int volume, int steps, bool muted, float y) {
  const float boxesX = SCREEN_WIDTH - MARGIN - steps * (BOX + BOX_GAP) + BOX_GAP;
  if (muted) {
    SetColor(110, 110, 110);
  } else {
    SetColor(255, 255, 255);
  }
  DrawVectorText(label, boxesX - 12 - VectorTextWidth(label, LABEL_SCALE), y, LABEL_SCALE,
                 LABEL_SCALE);
  for (int step = 0; step < steps; ++step) {
    const float x = boxesX + static_cast<float>(step) * (BOX + BOX_GAP);
    if (step < volume) {
      DrawRect(x, y - BOX - 1, BOX, BOX);
    } else {
      DrawBox(x, y - BOX - 1, BOX - 1, BOX - 1);
    }
  }
}

}  // namespace

void DrawPausedBanner(const std::string& pauseKey) {
  SavedDrawState saved;
  // A dark band behind the lettering keeps it readable over whatever stood still.
  SetBlend(SHADEBLEND);
  SetColor(90, 90, 90);
  DrawRect(0, SCREEN_HEIGHT / 2 - 70, SCREEN_WIDTH, 130);
  SetBlend(MASKBLEND);
  SetLineWidth(3);
  SetColor(255, 255, 0);
  DrawCentred("PAUSED", SCREEN_HEIGHT / 2 + 10, 3);
  SetLineWidth(1);
  SetColor(255, 255, 255);
  DrawCentred(pauseKey + ", Pause or Start to go on, Escape or Back to quit",
              SCREEN_HEIGHT / 2 + 45, 0.7f);
}

void DrawVolumeIndicator(int music, int effects, int steps, bool muted) {
  SavedDrawState saved;
  const float bottom = SCREEN_HEIGHT - MARGIN;
  DrawVolumeRow("EFFECTS", effects, steps, muted, bottom);
  DrawVolumeRow("MUSIC", music, steps, muted, bottom - ROW);
  if (muted) {
    SetColor(255, 60, 60);
    const std::string_view off = "SOUND OFF";
    DrawVectorText(off, SCREEN_WIDTH - MARGIN - VectorTextWidth(off, LABEL_SCALE),
                   bottom - 2 * ROW, LABEL_SCALE, LABEL_SCALE);
  }
}
