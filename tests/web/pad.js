// A standard pad made up by the page, for the browser tests: navigator.getGamepads() answers
// with it, as the browser does for a pad plugged in, and it is announced with the browser's
// gamepadconnected event once the page has loaded. starwrackPad.press(button, down) presses a
// button or lets it go.
(function () {
  'use strict';
  var BUTTONS = 17;  // the standard mapping's buttons
  var buttons = [];
  for (var i = 0; i < BUTTONS; ++i) buttons.push({pressed: false, touched: false, value: 0});
  var pad = {
    id: 'STARWRACK test pad (STANDARD GAMEPAD)',
    index: 0,
    connected: true,
    mapping: 'standard',
    axes: [0, 0, 0, 0],
    buttons: buttons,
    timestamp: performance.now(),
  };
  navigator.getGamepads = function () { return [pad, null, null, null]; };
  window.starwrackPad = {
    press: function (button, down) {
      buttons[button] = {pressed: down, touched: down, value: down ? 1 : 0};
      // Readers of the pad look at the time stamp to tell a new state.
      pad.timestamp = performance.now();
    },
  };
  window.addEventListener('load', function () {
    var connected = new Event('gamepadconnected');
    connected.gamepad = pad;
    window.dispatchEvent(connected);
  });
})();
