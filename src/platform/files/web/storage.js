// Runs in the browser before the game starts (linked in front of it with --pre-js): the game's
// home folder, where it keeps the high-score table and the settings, is kept in the browser's
// storage (IndexedDB, through Emscripten's IDBFS). It is read in before the game starts; the
// game asks for it to be written back after each save (Module.starwrackKeepFiles). A failure
// either way is said in the console: the game plays on with the files it has in memory.
// The game's home folder, as its environment names it.
function starwrackHome() {
  return ENV['HOME'] || '/home/web_user';
}

function starwrackSaveFailed(error) {
  console.error('STARWRACK: the high scores and settings could not be saved in this browser: ' +
                error);
}

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var home = starwrackHome();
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

// Each save is written back at once, in the turn of the event loop that made it: the page's
// end (pagehide, after which no later turn comes) keeps what the game saved at its close too.
// The files of the home folder are few and small; all of them are put in one transaction, which
// is committed at once.
Module['starwrackKeepFiles'] = function () {
  var home = starwrackHome();
  var db = IDBFS.dbs[home];
  if (!db) return;  // the saved files could not be read in: they are not written either
  try {
    IDBFS.getLocalSet(FS.lookupPath(home).node.mount, function (error, local) {
      if (error) throw error;
      var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      transaction.onerror = function (e) {
        starwrackSaveFailed(transaction.error);
        e.preventDefault();
      };
      var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      Object.keys(local.entries).forEach(function (path) {
        IDBFS.loadLocalEntry(path, function (error, entry) {
          if (error) throw error;
          store.put(entry, path);
        });
      });
      if (transaction.commit) transaction.commit();
    });
  } catch (e) {
    starwrackSaveFailed(e);
  }
};
