// Runs in the browser before the game starts (linked in front of it with --pre-js): the game's
// home folder, where it keeps the high-score table and the settings, is kept in the browser's
// storage (IndexedDB, through Emscripten's IDBFS, which keeps one record per file and folder under
// its path). It is read in before the game starts; after each save the game asks for the saved
// file to be written back (Module.starwrackKeepFile). A failure either way is said in the
// console: the game plays on with the files it has in memory.
//
// Several tabs (or windows) of the page share the records, each with the files in a memory of its
// own. A save therefore writes only the record of the file saved, and then tells the other tabs
// (over a BroadcastChannel), which read that record into their memory: the table that a tab
// merges its next new score into is the one stored last, whichever tab stored it. Two tabs that
// store the table at nearly the same moment, before either has heard of the other's, are caught
// where the record is written: the record is read in the same transaction first, and when it is
// not the table this tab's was made from, this tab's new entries are put into the stored table
// instead (IndexedDB runs the two tabs' transactions one after the other).

// The game's home folder, as its environment names it.
function starwrackHome() {
  return ENV['HOME'] || '/home/web_user';
}

function starwrackSaveFailed(error) {
  console.error('STARWRACK: the high scores and settings could not be saved in this browser: ' +
                error);
}

// What this tab knows of the records, by path.
var starwrackFiles = {
  // The bytes this tab takes the record to hold (as read in, or as last written by it).
  known: {},
  // A count of this tab's saves of the file: a record read in for another tab's save is not put
  // over a newer save of this tab.
  saves: {},
  // Where the tabs of the page tell each other which file they stored; null without.
  channel: null,
};

// A record's contents (a typed array, as IDBFS keeps them) as bytes, or null for none.
function starwrackBytes(record) {
  var c = record && record.contents;
  if (!c) return null;
  return c.buffer ? new Uint8Array(c.buffer, c.byteOffset, c.length) : new Uint8Array(c);
}

function starwrackSameBytes(a, b) {
  if (!a || !b) return a === b;
  if (a.length !== b.length) return false;
  for (var i = 0; i < a.length; ++i) {
    if (a[i] !== b[i]) return false;
  }
  return true;
}

// The high-score table's file, as the game keeps it: ten records of a three-character name, the
// score in decimal digits and a zero byte, the whole enciphered with RC4 under the game's key.
var STARWRACK_TABLE_FILE = 'highscore.bin';
var STARWRACK_TABLE_KEY = '907351';
var STARWRACK_TABLE_SIZE = 10;

function starwrackRC4(bytes) {
  var s = [], i, j = 0, t;
  for (i = 0; i < 256; ++i) s[i] = i;
  for (i = 0; i < 256; ++i) {
    j = (j + s[i] + STARWRACK_TABLE_KEY.charCodeAt(i % STARWRACK_TABLE_KEY.length)) & 255;
    t = s[i]; s[i] = s[j]; s[j] = t;
  }
  var out = new Uint8Array(bytes.length);
  i = j = 0;
  for (var n = 0; n < bytes.length; ++n) {
    i = (i + 1) & 255;
    j = (j + s[i]) & 255;
    t = s[i]; s[i] = s[j]; s[j] = t;
    out[n] = bytes[n] ^ s[(s[i] + s[j]) & 255];
  }
  return out;
}

// The table's entries, read as the game reads them: a damaged file as far as it goes, entries
// beyond its end with an empty name and 0, the digits unchecked and wrapping around in 32 bits.
function starwrackReadTable(bytes) {
  var plain = starwrackRC4(bytes || new Uint8Array(0));
  var entries = [], p = 0;
  for (var i = 0; i < STARWRACK_TABLE_SIZE; ++i) {
    var name = '';
    for (var k = p; k < p + 3 && k < plain.length; ++k) name += String.fromCharCode(plain[k]);
    p += 3;
    var value = 0;
    for (; p < plain.length && plain[p] !== 0; ++p) value = (value * 10 + plain[p] - 48) >>> 0;
    ++p;
    entries.push({name: name, value: value | 0});
  }
  return entries;
}

function starwrackTableBytes(entries) {
  var plain = [];
  entries.forEach(function (entry) {
    var name = (entry.name.substr(0, 3) + '___').substr(0, 3);
    var text = name + String(entry.value);
    for (var i = 0; i < text.length; ++i) plain.push(text.charCodeAt(i) & 255);
    plain.push(0);
  });
  return starwrackRC4(plain);
}

// The stored table with the entries that `mine` added to `base` put in, each at the place it
// earns, below equal scores: what the game does with a new score when it stores it.
function starwrackMergeTables(stored, base, mine) {
  var table = starwrackReadTable(stored);
  var old = {};
  starwrackReadTable(base).forEach(function (entry) {
    var key = entry.value + ' ' + entry.name;
    old[key] = (old[key] || 0) + 1;
  });
  starwrackReadTable(mine).forEach(function (entry) {
    var key = entry.value + ' ' + entry.name;
    if (old[key]) {
      --old[key];
      return;
    }
    for (var i = 0; i < table.length; ++i) {
      if (entry.value > table[i].value) {
        table.splice(i, 0, entry);
        table.length = STARWRACK_TABLE_SIZE;
        return;
      }
    }
  });
  return starwrackTableBytes(table);
}

// Puts a record read from IndexedDB into this tab's memory, unless this tab has saved the file
// since it asked for the record (`save`: the count of its saves then).
function starwrackTakeRecord(path, bytes, save) {
  if (!bytes || starwrackFiles.saves[path] !== save) return;
  try {
    FS.mkdirTree(PATH.dirname(path));
    FS.writeFile(path, bytes);
  } catch (e) {
    console.warn('STARWRACK: ' + path + ' as another tab stored it cannot be read in: ' + e);
    return;
  }
  starwrackFiles.known[path] = bytes;
}

// Another tab stored `path`: its record is read into this tab's memory.
function starwrackReadAgain(path) {
  var home = starwrackHome();
  var db = IDBFS.dbs[home];
  if (!db || typeof path !== 'string' || path.indexOf(home + '/') !== 0) return;
  var save = starwrackFiles.saves[path];
  try {
    var get = db.transaction([IDBFS.DB_STORE_NAME], 'readonly')
                .objectStore(IDBFS.DB_STORE_NAME).get(path);
    get.onsuccess = function () { starwrackTakeRecord(path, starwrackBytes(get.result), save); };
    get.onerror = function (e) {
      // This tab's next save of the file finds the stored record in any case.
      console.warn('STARWRACK: ' + path + ' as another tab stored it cannot be read: ' +
                   get.error);
      e.preventDefault();
    };
  } catch (e) {
    console.warn('STARWRACK: ' + path + ' as another tab stored it cannot be read: ' + e);
  }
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
    // What was read in is what this tab's saves are made from.
    IDBFS.getLocalSet(FS.lookupPath(home).node.mount, function (error, local) {
      if (error) return;
      Object.keys(local.entries).forEach(function (path) {
        if (FS.isFile(FS.stat(path).mode)) starwrackFiles.known[path] = FS.readFile(path);
      });
    });
    if (typeof BroadcastChannel === 'function') {
      starwrackFiles.channel = new BroadcastChannel('starwrack-files ' + home);
      starwrackFiles.channel.onmessage = function (e) {
        starwrackReadAgain(e.data && e.data.stored);
      };
    }
    removeRunDependency('starwrack-saved-files');
  });
});

// Writes the record of the file the game has just saved (and those of the folders above it,
// which it needs to be read in again), at once, in the turn of the event loop that saved it: the
// page's end (pagehide, after which no later turn may come) keeps what the game saved at its
// close too. The transaction is committed at once then; otherwise the stored table is checked
// in it as said at the top.
Module['starwrackKeepFile'] = function (file) {
  var home = starwrackHome();
  var db = IDBFS.dbs[home];
  if (!db) return;  // the saved files could not be read in: they are not written either
  var reported = false;
  function failed(error) {
    // A failed request ends its transaction too: one failure, said once.
    if (reported) return;
    reported = true;
    starwrackSaveFailed(error);
  }
  try {
    var path = FS.lookupPath(file).path;
    if (path.indexOf(home + '/') !== 0) return;  // not in the folder kept in the browser
    var stat = FS.stat(path);
    var mine = FS.readFile(path);
    var base = starwrackFiles.known[path] || null;
    starwrackFiles.known[path] = mine;
    var save = starwrackFiles.saves[path] = (starwrackFiles.saves[path] || 0) + 1;
    var leaving = !!Module['starwrackLeaving'];

    var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    // A full disk may end the transaction with an error or with an abort.
    transaction.onerror = function (e) { failed(e.target.error || transaction.error); };
    transaction.onabort = function () {
      failed(transaction.error || 'the browser gave the save up');
      // The record holds what it held: this tab's next save is made from that (and writes what
      // this one held as well).
      if (starwrackFiles.saves[path] === save) starwrackFiles.known[path] = base;
    };
    var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
    for (var dir = PATH.dirname(path); dir.length > home.length; dir = PATH.dirname(dir)) {
      var folder = FS.stat(dir);
      store.put({'timestamp': folder.mtime, 'mode': folder.mode}, dir);
    }
    var kept = mine;
    if (PATH.basename(path) === STARWRACK_TABLE_FILE && !leaving) {
      var get = store.get(path);
      get.onsuccess = function () {
        var stored = starwrackBytes(get.result);
        if (!stored || starwrackSameBytes(stored, base)) return;
        // Another tab stored the table after this one last read it: its entries stay.
        kept = starwrackMergeTables(stored, base, mine);
        store.put({'timestamp': new Date(), 'mode': stat.mode, 'contents': kept}, path);
      };
    }
    store.put({'timestamp': stat.mtime, 'mode': stat.mode, 'contents': mine}, path);
    transaction.oncomplete = function () {
      if (kept !== mine) starwrackTakeRecord(path, kept, save);
      if (starwrackFiles.channel) starwrackFiles.channel.postMessage({stored: path});
    };
    if (leaving && transaction.commit) transaction.commit();
  } catch (e) {
    failed(e);
  }
};
