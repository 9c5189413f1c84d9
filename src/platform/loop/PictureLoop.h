// The desktop's loop of a picture at each refresh of the display, apart from the window it
// shows on, so that it runs the same on a display simulated on a virtual clock.
#pragma once

#include <functional>

#include "platform/loop/StepSchedule.h"

/// What the picture loop needs of the display and of the game around it. The game's own is the
/// window's (MainLoop.cpp).
struct PictureDisplay {
  double refreshHz = 0;                          ///< how often the display refreshes
  std::function<double()> nowMs;                 ///< a steady clock, in milliseconds
  std::function<void()> pumpEvents;              ///< takes in the input that came
  std::function<void(double alpha)> present;     ///< shows a picture (PresentPicture); with
                                                 ///< vsync it returns once the display took it
  std::function<bool()> stop;                    ///< true once the game is to end
};

/// Presents that follow one another this much faster than the display's refresh say that the
/// present does not wait for it (a driver that takes vsync and ignores it, a virtual display),
/// so many times in a row.
constexpr double QUICK_PRESENT = 0.75;
constexpr int QUICK_PRESENTS_TO_GIVE_UP = 3;

/// One picture a refresh, the steps (`frame`) run as `schedule` lets them fall due on the
/// display's clock, the input pumped just before each step. True once `stop` holds; false as
/// soon as the display turns out not to pace the pictures: then nothing waits for it, and the
/// caller goes on with a picture a step.
bool RunPictures(StepSchedule schedule, const PictureDisplay& display,
                 const std::function<void()>& frame);
