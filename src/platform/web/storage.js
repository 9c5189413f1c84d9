// Runs in the browser before the game starts (linked in front of it with --pre-js): the game's
// home folder, where it keeps the high-score table and the settings, is kept in the browser's
// storage (IndexedDB, through Emscripten's IDBFS). It is read in before the game starts; the
// game asks for it to be written back after each save (Module.starwrackKeepFiles). A failure
// either way is said in the console: the game plays on with the files it has in memory.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var home = ENV['HOME'] || '/home/web_user';
  try {
    FS.mkdirTree(home);
    FS.mount(IDBFS, {}, home);
  } catch (e) {
    console.error('STARWRACK: cannot keep the saved files in this browser: ' + e);
    return;
  }
  addRunDependency('starwrack-saved-files');
  FS.syncfs(true, function (error) {
    if (error) {
      console.error('STARWRACK: the saved high scores and settings cannot be read: ' + error);
    }
    removeRunDependency('starwrack-saved-files');
  });
});

// One write-back at a time; a save made meanwhile is written by one more after it.
(function () {
  var writing = false;
  var again = false;
  function write() {
    writing = true;
    again = false;
    FS.syncfs(false, function (error) {
      if (error) {
        console.error('STARWRACK: the high scores and settings could not be saved in this ' +
                      'browser: ' + error);
      }
      writing = false;
      if (again) write();
    });
  }
  Module['starwrackKeepFiles'] = function () {
    if (writing) {
      again = true;
    } else {
      write();
    }
  };
})();
