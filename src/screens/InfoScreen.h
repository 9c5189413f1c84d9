// The base of every full-screen page shown outside play: title, wave intros, game over, credits
// and the high-score table. The state that owns a screen sets its start time on entry, clears the
// frame, calls Update once per frame and decides itself when to leave.
#pragma once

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
};
