// The base of every full-screen page shown outside play: title, wave intros, game over, credits
// and the high-score table. The state that owns a screen sets its start time on entry, clears the
// frame, calls Update once per frame and decides itself when to leave.
#pragma once

#include "platform/graphics/Graphics.h"
#include "base/Random.h"

class TInfoScreen {
 public:
  virtual ~TInfoScreen() = default;

  /// Draws the frame's content: the star background, then the texts and pictures.
  virtual void Update() {
    updateStarfield();
    renderStuff();
  }
  /// Sets the star field's drift for this page and draws it.
  virtual void updateStarfield() = 0;
  /// Draws the page's texts and pictures.
  virtual void renderStuff() = 0;

  /// MilliSecs() at which the owning state was entered; written by the state.
  int _startTime = 0;

 protected:
  /// Glowing lettering: letters() draws every text of the page in its colour; it runs once thin
  /// at alpha 0.8 and once wide at a faint alpha drawn afresh every frame, so that the glow
  /// flickers, both with additive blending. Blend, alpha and line width are then back at their
  /// defaults.
  template <class Letters>
  static void drawGlowing(Letters&& letters) {
    SetBlend(LIGHTBLEND);
    SetAlpha(0.8f);
    letters();
    SetAlpha(static_cast<float>(Rnd(0.2, 0.5)));
    SetLineWidth(5);
    letters();
    SetAlpha(1);
    SetBlend(MASKBLEND);
    SetLineWidth(1);
  }
};
