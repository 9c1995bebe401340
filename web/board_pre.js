// The page's own signing key and its runs on their way to the leaderboard server, in the program's
// scope before main(). The key is the browser's (WebCrypto Ed25519), made once per installation
// and kept in IndexedDB with its private half unreadable even to this script; runs wait in
// IndexedDB until the server has decided them, so a run made offline or just before the tab closed
// is sent when the page is next online.
var switchbackBoard = (function () {
  var DB_NAME = 'switchback-board';
  var KEYS = 'keys';
  var RUNS = 'runs';
  var RETRY_FIRST_MS = 2000;
  var RETRY_LAST_MS = 5 * 60 * 1000;
  var MAX_KEPT = 50;  // runs waiting at most, as the window keeps
  // A run is also written to localStorage, which is synchronous, until IndexedDB holds it: a run
  // ended as the tab closes would otherwise go with the tab, the browser not waiting for IndexedDB.
  var STASH = 'switchback-run-';
  var stashed = 0;

  var db = null;
  var pair = null;         // this installation's CryptoKeyPair
  var publicKey = null;    // its 32 raw bytes
  var server = '';         // http(s)://host[:port], '' until the game names one
  var player = '';
  var board = { answered: false, failedTries: 0, nameTaken: false, refusal: '', pending: 0, top: [] };
  var sending = false;
  var again = false;
  var retryMs = RETRY_FIRST_MS;
  var timer = null;
  var watched = null;      // the ranked run last asked for, to watch: { done, status, bytes }
  var hashed = {};         // the salts of watched runs' keys, by the key's hex

  function done(request) {
    return new Promise(function (resolve, reject) {
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error); };
    });
  }

  function openDb() {
    var request = indexedDB.open(DB_NAME, 1);
    request.onupgradeneeded = function () {
      request.result.createObjectStore(KEYS);
      request.result.createObjectStore(RUNS, { autoIncrement: true });
    };
    return done(request);
  }

  function store(name, mode) {
    return db.transaction(name, mode).objectStore(name);
  }

  function hex(bytes) {
    var out = '';
    for (var i = 0; i < bytes.length; i++) out += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
    return out;
  }

  function base64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  function unbase64(text) {
    var raw = atob(text);
    var bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  function stashKeys() {
    var keys = [];
    for (var i = 0; i < localStorage.length; i++) {
      var key = localStorage.key(i);
      if (key && key.indexOf(STASH) === 0) keys.push(key);
    }
    return keys;
  }

  // Runs stashed by a page that went away before IndexedDB held them; one that made it (its tag is
  // there already) is not kept twice.
  async function takeStashedRuns() {
    var keys = stashKeys();
    if (keys.length === 0) return;
    var held = (await allRuns()).map(function (entry) { return entry.run.tag; });
    for (var i = 0; i < keys.length; i++) {
      try {
        var run = JSON.parse(localStorage.getItem(keys[i]));
        if (held.indexOf(keys[i]) < 0) {
          await done(store(RUNS, 'readwrite').add({ replay: unbase64(run.replay), player: run.player, tag: keys[i] }));
        }
      } catch (err) {
        console.warn('A run kept as the page closed could not be read back: ' + err);
      }
      localStorage.removeItem(keys[i]);
    }
  }

  // Best effort: storage may be full or off; IndexedDB still gets the run.
  function stash(tag, bytes) {
    try {
      localStorage.setItem(tag, JSON.stringify({ replay: base64(bytes), player: player }));
    } catch (err) {
      return;
    }
  }

  function unstash(tag) {
    try {
      localStorage.removeItem(tag);
    } catch (err) {
      return;
    }
  }

  // The key kept here, else a new one. Two tabs of a first visit may both make one: the first
  // stored wins and the other tab takes it.
  async function loadOrMakeKey() {
    var kept = await done(store(KEYS, 'readonly').get('player'));
    if (kept) return kept;
    var made = await crypto.subtle.generateKey({ name: 'Ed25519' }, false, ['sign', 'verify']);
    try {
      await done(store(KEYS, 'readwrite').add(made, 'player'));
      return made;
    } catch (err) {
      return await done(store(KEYS, 'readonly').get('player'));
    }
  }

  // The salt the game mixes into every reseed: the first 8 bytes (little-endian) of the public
  // key's SHA-256, as the desktop computes it; 0 is kept for unkeyed runs.
  async function saltOf(key) {
    var digest = new Uint8Array(await crypto.subtle.digest('SHA-256', key));
    var lo = (digest[0] | digest[1] << 8 | digest[2] << 16 | digest[3] << 24) >>> 0;
    var hi = (digest[4] | digest[5] << 8 | digest[6] << 16 | digest[7] << 24) >>> 0;
    return lo === 0 && hi === 0 ? [1, 0] : [lo, hi];
  }

  // Before main(): the game keys its runs from its first frame. Without IndexedDB or Ed25519 the
  // page plays unkeyed runs, which it keeps but no server ranks.
  async function start() {
    try {
      db = await openDb();
      await takeStashedRuns().catch(function (err) { console.warn('Runs kept as the page closed: ' + err); });
      pair = await loadOrMakeKey();
      publicKey = new Uint8Array(await crypto.subtle.exportKey('raw', pair.publicKey));
      var salt = await saltOf(publicKey);
      return { publicKey: publicKey, saltLo: salt[0], saltHi: salt[1] };
    } catch (err) {
      console.warn('This browser cannot sign runs (' + err + '): they stay on this device');
      pair = publicKey = null;
      return null;
    }
  }

  // The public key a replay file was keyed with, or null (unkeyed, or a format without keys).
  // The game cannot hash it itself, so the page reads it from the file's head: magic, format u16,
  // build (u8 length), clock (49 bytes), generator (16), screen (8), adverts (u8 flags, u8
  // length), then the key (u8 length, 32 bytes). README's replay layout is the reference.
  function keyOfReplay(bytes) {
    if (bytes.length < 7 || bytes[4] + (bytes[5] << 8) < 3) return null;
    var at = 6;
    at += 1 + bytes[at];
    at += 49 + 16 + 8 + 1;
    if (at >= bytes.length) return null;
    at += 1 + bytes[at];
    if (at >= bytes.length || bytes[at] !== 32 || at + 33 > bytes.length) return null;
    return bytes.slice(at + 1, at + 33);
  }

  // What the player signs for one run: the name and the SHA-256 of the replay file as sent.
  async function signedBody(run) {
    var digest = new Uint8Array(await crypto.subtle.digest('SHA-256', run.replay));
    var message = 'switchback run 1\n' + run.player + '\n' + hex(digest);
    var signature = new Uint8Array(await crypto.subtle.sign({ name: 'Ed25519' }, pair.privateKey,
                                                            new TextEncoder().encode(message)));
    return JSON.stringify({ player: run.player, replay: base64(run.replay), key: hex(publicKey), signature: hex(signature) });
  }

  async function allRuns() {
    var runs = store(RUNS, 'readonly');
    var keys = await done(runs.getAllKeys());
    var values = await done(runs.getAll());
    return keys.map(function (key, i) { return { key: key, run: values[i] }; });
  }

  function forget(key) { return done(store(RUNS, 'readwrite').delete(key)); }
  function keep(key, run) { return done(store(RUNS, 'readwrite').put(run, key)); }

  // 'decided' (verified, duplicate or refused: it leaves the queue), 'waiting' (queued, or an
  // error on the server's side: asked again later), 'taken' (the name is another key's) or
  // 'failed' (the server could not be reached or was busy).
  async function sendOne(entry) {
    var run = entry.run;
    var response;
    if (run.id) {
      response = await fetch(server + '/api/runs/' + encodeURIComponent(run.id), { cache: 'no-store' });
    } else {
      response = await fetch(server + '/api/runs', { method: 'POST', headers: { 'Content-Type': 'application/json' },
                                                     body: await signedBody(run) });
    }
    if (response.status === 409) return 'taken';
    if (response.status === 429 || response.status >= 500) return 'failed';
    var answer = await response.json().catch(function () { return {}; });
    if (response.status === 404 && run.id) {  // a server that lost it: send it again
      delete run.id;
      await keep(entry.key, run);
      return 'waiting';
    }
    var status = answer.status || (response.status === 403 ? 'refused' : '');
    if (status === 'verified' || status === 'duplicate' || status === 'refused') {
      if (status === 'refused') {
        board.refusal = answer.reason || answer.error || 'refused';
        console.warn('The leaderboard server refused a run: ' + board.refusal);
      } else if (status === 'verified') {
        board.refusal = '';
      }
      await forget(entry.key);
      return 'decided';
    }
    if (status === 'queued' && answer.id && answer.id !== run.id) {
      run.id = answer.id;
      await keep(entry.key, run);
    } else if (status === 'error' && run.id) {  // the server failed to play it: it is sent anew
      delete run.id;
      await keep(entry.key, run);
    }
    if (response.ok) return 'waiting';
    // Any other refusal at the door (a malformed or oversized run) is final too.
    board.refusal = answer.error || 'HTTP ' + response.status;
    console.warn('The leaderboard server refused a run: ' + board.refusal);
    await forget(entry.key);
    return 'decided';
  }

  async function fetchTop() {
    var response = await fetch(server + '/api/top?n=10', { cache: 'no-store' });
    if (!response.ok) throw new Error('HTTP ' + response.status);
    var answer = await response.json();
    board.top = (answer.entries || []).map(function (e) { return { rank: e.rank, player: e.player, score: e.score, id: e.id || '' }; });
  }

  function schedule(ms) {
    if (timer) clearTimeout(timer);
    timer = setTimeout(function () { timer = null; pump(); }, ms);
  }

  // Sends every waiting run once, then fetches the top ten; one pass at a time.
  async function pump() {
    if (!server || !pair || !db) return;
    if (sending) {
      again = true;
      return;
    }
    sending = true;
    var waiting = false;
    var taken = false;
    var failed = false;
    try {
      var entries = await allRuns();
      for (var i = 0; i < entries.length && !failed; i++) {
        var outcome = await sendOne(entries[i]);
        waiting = waiting || outcome === 'waiting';
        taken = taken || outcome === 'taken';
        failed = outcome === 'failed';
      }
      if (!failed) await fetchTop();
    } catch (err) {
      failed = true;
      if (board.failedTries === 0) console.warn('The leaderboard server cannot be reached (' + err + '): runs wait here');
    }
    board.nameTaken = taken;
    board.answered = !failed;
    board.failedTries = failed ? board.failedTries + 1 : 0;
    board.pending = (await allRuns().catch(function () { return []; })).length;
    sending = false;
    if (failed) {
      schedule(retryMs);
      retryMs = Math.min(retryMs * 2, RETRY_LAST_MS);
    } else {
      retryMs = RETRY_FIRST_MS;
      if (waiting || taken) schedule(waiting ? RETRY_FIRST_MS : RETRY_LAST_MS);
    }
    if (again) {
      again = false;
      pump();
    }
  }

  window.addEventListener('online', function () {
    retryMs = RETRY_FIRST_MS;
    pump();
  });

  return {
    start: start,
    // The game names the server (from its settings) and the name runs are sent under.
    sendTo: function (url, name) {
      server = url.replace(/\/+$/, '');
      player = name;
      pump();
    },
    // A finished run's replay file: kept first (the oldest goes past MAX_KEPT), then sent.
    submit: function (bytes) {
      if (!db || !pair) return;
      var tag = STASH + Date.now() + '-' + stashed++;
      stash(tag, bytes);
      done(store(RUNS, 'readwrite').add({ replay: bytes, player: player, tag: tag }))
        .then(function () {
          unstash(tag);
          return done(store(RUNS, 'readonly').getAllKeys());
        })
        .then(function (keys) {
          return Promise.all(keys.slice(0, Math.max(0, keys.length - MAX_KEPT)).map(forget));
        })
        .then(pump)
        .catch(function (err) { console.warn('A run could not be kept for the leaderboard: ' + err); });
    },
    retryNow: function () {
      retryMs = RETRY_FIRST_MS;
      pump();
    },
    board: function () { return JSON.stringify(board); },
    // A ranked run's replay, fetched while the game goes on; status 0 when no answer came.
    fetchReplay: function (id) {
      var asked = { done: false, status: 0, bytes: null };
      watched = asked;
      if (!server) {
        asked.done = true;
        return;
      }
      fetch(server + '/api/runs/' + encodeURIComponent(id) + '/replay')
        .then(async function (response) {
          asked.status = response.status;
          if (!response.ok) return;
          asked.bytes = new Uint8Array(await response.arrayBuffer());
          var key = keyOfReplay(asked.bytes);
          if (key) hashed[hex(key)] = await saltOf(key);
        })
        .catch(function (err) {
          asked.status = 0;
          console.warn('A run to watch did not come from the leaderboard server: ' + err);
        })
        .finally(function () { asked.done = true; });
    },
    // The salt of a watched run's key, [lo, hi], once its run came; null for a key not seen.
    saltHashed: function (key) { return hashed[hex(key)] || null; },
    // The last run asked for once it came or failed, taken once; null while on its way.
    takeReplay: function () {
      if (!watched || !watched.done) return null;
      var taken = watched;
      watched = null;
      return taken;
    },
  };
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  addRunDependency('switchback-key');
  switchbackBoard.start().then(function (key) {
    Module.switchbackKey = key;
    removeRunDependency('switchback-key');
  });
});
