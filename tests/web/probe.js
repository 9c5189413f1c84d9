// Put into every page the browser tests open, before the page's own scripts run. It lets the
// tests hold the game still between two of its frames (the browser's animation frames are
// kept back, as a busy browser would keep them back), drive the page's clock, and notes when
// the first frame came.
//
// The page's clock (performance.now(), which the game's clock and its step schedule read) runs
// with the wall clock until the tests drive it: then it moves on by a fixed step at each
// animation frame, before the game's frame runs, and by nothing else. The game then runs as
// many steps as that clock lets fall due, however fast the machine shows frames, so that what
// the tests see of its time does not hang on the machine's speed. Let go again, it runs with the
// wall clock from where it was, never backwards.
(function () {
  'use strict';
  var realRequest = window.requestAnimationFrame.bind(window);
  var realNow = performance.now.bind(performance);
  var clockOffset = 0;  // what the page's clock is ahead of the wall clock
  var driven = null;  // the page's clock while driven, else null
  var drivenStep = 0;
  var leadMs = 0;  // what the driven clock moves on once more, at the next animation frame
  var lastFrameTime = null;  // the animation frame whose callbacks are running
  // A page opened as index.html#probe-clock=MS has its clock driven from its first animation
  // frame on (its start-up runs on the wall clock), MS a frame.
  var drivenFromStart = /[#&]probe-clock=([0-9.]+)/.exec(location.hash);
  performance.now = function () { return driven !== null ? driven : realNow() + clockOffset; };
  var held = [];
  var probe = {
    // From the next animation frame on, the page's clock moves on msPerFrame at each one.
    driveClock: function (msPerFrame) {
      if (driven === null) driven = performance.now();
      drivenStep = msPerFrame;
    },
    // At the next animation frame the driven clock moves on ms more, once: its frames fall that
    // much later after the game's steps fell due from then on, as a display's refreshes might.
    lead: function (ms) { leadMs += ms; },
    // The game's time each animation frame's picture showed (starwrack_picture_steps), one
    // entry an animation frame from recordPictures() on.
    pictureSteps: null,
    recordPictures: function () { probe.pictureSteps = []; },
    // The page's clock runs with the wall clock again, from where it stands.
    freeClock: function () {
      if (driven === null) return;
      clockOffset = driven - realNow();
      driven = null;
    },
    holding: false,
    firstFrameMs: null,  // since the navigation began, as performance.now() counts
    // Frames the game has run and shown, or null while its runtime is not ready.
    frames: function () {
      try {
        return [Module._starwrack_frames_run(), Module._starwrack_frames_shown()];
      } catch (e) {
        return null;
      }
    },
    // Animation frames kept back while holding; true once one is: no frame of the game is
    // running then, and the canvas shows the last one it ran.
    heldBack: function () { return held.length > 0; },
    release: function () {
      probe.holding = false;
      held.splice(0).forEach(function (callback) { realRequest(callback); });
    },
  };
  window.starwrackProbe = probe;
  window.requestAnimationFrame = function (callback) {
    return realRequest(function (time) {
      if (probe.holding) {
        held.push(callback);
        return;
      }
      if (drivenFromStart) {
        probe.driveClock(parseFloat(drivenFromStart[1]));
        drivenFromStart = null;
      }
      // Every callback of one animation frame is given the same time: the clock moves once.
      if (time !== lastFrameTime) {
        // What the last animation frame's callbacks left on the canvas.
        if (probe.pictureSteps && lastFrameTime !== null) {
          probe.pictureSteps.push(Module._starwrack_picture_steps());
        }
        lastFrameTime = time;
        if (driven !== null) {
          driven += drivenStep + leadMs;
          leadMs = 0;
        }
      }
      callback(driven !== null ? driven : time + clockOffset);
      if (probe.firstFrameMs === null) {
        var frames = probe.frames();
        if (frames && frames[1] >= 1) probe.firstFrameMs = performance.now();
      }
    });
  };
})();
