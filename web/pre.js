// The player's saved data in the browser: /data (the store, the analytics) lives in memory while
// the game runs and is kept in the browser's IndexedDB.
//
// - At start the folder is read back from IndexedDB before the game opens its store.
// - After every frame that changed a file there (and when the tab is hidden or closed, after
//   the game has put its store on file), the changed files are written back in ONE IndexedDB
//   transaction, read in one go between two frames. Between frames the store's files are always
//   a state the store can open (each of its writes is whole), and IndexedDB keeps a transaction
//   whole or not at all, so a tab closed during a write leaves the previous state, never a torn
//   one. Only one transaction is in flight; changes made meanwhile go in the next.
// - Where the browser gives no IndexedDB (some private windows), the game plays on with its
//   data in memory and says so once.

var UpfloatSave = {
  mountpoint: '/data',
  stored: {},        // path -> modification time (ms) of the copy in IndexedDB
  snapshotAt: 0,     // when the last copy was read; files touched since may hold newer bytes
  busy: false,
  again: false,
  broken: false,     // nothing is written back (no storage, or another tab owns it)
  owner: true,

  mount: function () {
    return FS.lookupPath(UpfloatSave.mountpoint).node.mount;
  },

  // The files whose bytes differ from the stored copy, and the stored files now gone.
  changes: function (local) {
    var create = [], remove = [];
    Object.keys(local.entries).forEach(function (path) {
      var t = local.entries[path]['timestamp'].getTime();
      // A write in the same millisecond as the last copy keeps its time: such files go again.
      if (UpfloatSave.stored[path] !== t || t >= UpfloatSave.snapshotAt) create.push(path);
    });
    Object.keys(UpfloatSave.stored).forEach(function (path) {
      if (!local.entries[path]) remove.push(path);
    });
    return { create: create, remove: remove };
  },

  persist: function () {
    if (UpfloatSave.broken) return;
    if (UpfloatSave.busy) {
      UpfloatSave.again = true;
      return;
    }
    var mount = UpfloatSave.mount();
    IDBFS.getLocalSet(mount, function (err, local) {
      if (err) return UpfloatSave.fail(err);
      var work = UpfloatSave.changes(local);
      if (!work.create.length && !work.remove.length) return;
      IDBFS.getDB(mount.mountpoint, function (err, db) {
        if (err) return UpfloatSave.fail(err);
        var tx;
        try {
          tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        } catch (e) {
          return UpfloatSave.fail(e);
        }
        var store = tx.objectStore(IDBFS.DB_STORE_NAME);
        var stamps = {};
        var ignore = function () {};
        // Every file is read here, in this one turn of the browser's loop: no frame runs
        // between the reads, so the copy is one moment of the folder.
        work.create.sort().forEach(function (path) {
          IDBFS.loadLocalEntry(path, function (err, entry) {
            if (err) return;
            stamps[path] = entry['timestamp'].getTime();
            IDBFS.storeRemoteEntry(store, path, entry, ignore);
          });
        });
        work.remove.sort().reverse().forEach(function (path) {
          IDBFS.removeRemoteEntry(store, path, ignore);
        });
        var readAt = Date.now();
        UpfloatSave.busy = true;
        tx.oncomplete = function () {
          UpfloatSave.busy = false;
          Object.keys(stamps).forEach(function (path) { UpfloatSave.stored[path] = stamps[path]; });
          work.remove.forEach(function (path) { delete UpfloatSave.stored[path]; });
          UpfloatSave.snapshotAt = readAt;
          // Changes made meanwhile (or in the same millisecond as the copy) go now: the game
          // may have stopped, with no frame left to ask.
          UpfloatSave.again = false;
          UpfloatSave.persist();
        };
        tx.onabort = tx.onerror = function (e) {
          // Nothing of this copy was kept; the next change tries again.
          UpfloatSave.busy = false;
          console.warn('upfloat: the saved data could not be written to the browser storage: ' +
                       (tx.error || e));
          if (e && e.preventDefault) e.preventDefault();
        };
      });
    });
  },

  // Whether a write to the browser storage is under way or due (for the page's tests).
  pending: function () {
    if (UpfloatSave.broken) return false;
    if (UpfloatSave.busy) return true;
    var due = false;
    IDBFS.getLocalSet(UpfloatSave.mount(), function (err, local) {
      if (err) return;
      var work = UpfloatSave.changes(local);
      due = work.create.length > 0 || work.remove.length > 0;
    });
    return due;
  },

  fail: function (err) {
    UpfloatSave.broken = true;
    console.warn('upfloat: no browser storage (' + err + '); progress lasts until the page closes');
  },

  // The player leaves (hidden tab, closed page): the game holds and writes its store out,
  // then the folder is written back.
  away: function (away) {
    if (Module['_upfloat_web_away']) Module['_upfloat_web_away'](away ? 1 : 0);
    if (away) UpfloatSave.persist();
  },
};

// The game decodes its own pictures and sounds from the packed content.
Module['noImageDecoding'] = true;
Module['noAudioDecoding'] = true;

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir(UpfloatSave.mountpoint);
  FS.mount(IDBFS, {}, UpfloatSave.mountpoint);
  addRunDependency('upfloat-saved-data');
  // One tab at a time owns the saved data (a browser lock, held until the tab closes): two tabs
  // writing their own copies file by file would mix two stores' files. A second tab plays from
  // the saved state and keeps nothing, as a second copy of the desktop game does.
  if (navigator.locks && navigator.locks.request) {
    navigator.locks.request('upfloat-saved-data', { ifAvailable: true }, function (lock) {
      if (!lock) {
        UpfloatSave.owner = false;
        UpfloatSave.broken = true;
        console.warn('upfloat: the game is open in another tab, which keeps the saved data; ' +
                     'progress here lasts until this page closes');
        UpfloatSave.load();
        return undefined;
      }
      UpfloatSave.load();
      return new Promise(function () {});  // held for the life of the page
    });
  } else {
    UpfloatSave.load();
  }
});

// Reads /data back from IndexedDB, then lets the game start.
UpfloatSave.load = function () {
  FS.syncfs(true, function (err) {
    if (err) {
      UpfloatSave.fail(err);
    } else if (UpfloatSave.owner) {
      IDBFS.getLocalSet(UpfloatSave.mount(), function (err, local) {
        if (err) return UpfloatSave.fail(err);
        Object.keys(local.entries).forEach(function (path) {
          UpfloatSave.stored[path] = local.entries[path]['timestamp'].getTime();
        });
      });
      UpfloatSave.snapshotAt = Date.now();
    }
    removeRunDependency('upfloat-saved-data');
  });
};

Module['postMainLoop'] = function () {
  UpfloatSave.persist();
};

document.addEventListener('visibilitychange', function () {
  UpfloatSave.away(document.visibilityState === 'hidden');
});
window.addEventListener('pagehide', function () {
  UpfloatSave.away(true);
});
