// Put into every page the browser tests open, before the page's own scripts run. It lets the
// tests hold the game still between two of its frames (the browser's animation frames are
// kept back, as a busy browser would keep them back), and notes when the first frame came.
(function () {
  'use strict';
  var realRequest = window.requestAnimationFrame.bind(window);
  var held = [];
  var probe = {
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
      callback(time);
      if (probe.firstFrameMs === null) {
        var frames = probe.frames();
        if (frames && frames[1] >= 1) probe.firstFrameMs = performance.now();
      }
    });
  };
})();
