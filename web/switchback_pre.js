// Runs in the program's scope before main(): the persisted data folder, saving it, sound after the
// first gesture, sharing, and a read-only view of the game for the page's checks.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  // Asks the browser not to evict the saves when space runs short (it may say no).
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
  FS.mkdir('/cache');
  // main() waits until the saved files are back in memory.
  addRunDependency('switchback-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Saved data could not be read from this browser: ' + err);
    removeRunDependency('switchback-data');
  });
});

// One write to IndexedDB at a time; saves made during one are written by the next.
var switchbackSaving = false;
var switchbackSaveAgain = false;
Module.switchbackPersist = function () {
  if (switchbackSaving) {
    switchbackSaveAgain = true;
    return;
  }
  switchbackSaving = true;
  FS.syncfs(false, function (err) {
    switchbackSaving = false;
    if (err) console.warn('Saving to this browser failed: ' + err);
    if (switchbackSaveAgain) {
      switchbackSaveAgain = false;
      Module.switchbackPersist();
    }
  });
};

// True while a save is on its way to IndexedDB.
Module.switchbackSaving = function () {
  return switchbackSaving;
};

// When the tab goes away, a run under way ends as a fall and is kept for the leaderboard, then
// what the last frames saved is flushed (best effort: the browser may not wait for IndexedDB; the
// run itself is also kept synchronously, see switchbackBoard.submit).
window.addEventListener('pagehide', function () {
  if (!Module.calledRun) return;
  Module._switchback_end_run();
  Module.switchbackPersist();
});

Module.switchbackState = function () {
  return JSON.parse(UTF8ToString(Module._switchback_state()));
};

function switchbackAudioContexts() {
  var all = [];
  if (typeof AL !== 'undefined' && AL.contexts) {
    for (var id in AL.contexts) {
      if (AL.contexts[id] && AL.contexts[id].audioCtx) all.push(AL.contexts[id].audioCtx);
    }
  }
  return all;
}

// Browsers keep audio suspended until a gesture; touchend and pointerup count as one, touchstart does not.
function switchbackResumeAudio() {
  if (document.hidden) return;
  switchbackAudioContexts().forEach(function (audio) {
    if (audio.state === 'suspended') audio.resume();
  });
}
['touchend', 'pointerup', 'keydown', 'mousedown'].forEach(function (type) {
  document.addEventListener(type, switchbackResumeAudio, true);
});

// A hidden page is paused: its sound too (desktop browsers would keep playing it).
document.addEventListener('visibilitychange', function () {
  if (!document.hidden) {
    switchbackResumeAudio();
    return;
  }
  switchbackAudioContexts().forEach(function (audio) {
    if (audio.state === 'running') audio.suspend();
  });
});

// True when the picture went to the system's share sheet; false when it was downloaded instead.
Module.switchbackShare = function (path, subject, text) {
  var name = path.split('/').pop();
  var file = new File([FS.readFile(path)], name, { type: 'image/png' });
  if (navigator.canShare && navigator.canShare({ files: [file] })) {
    navigator.share({ files: [file], title: subject, text: text }).catch(function () {});  // the player may cancel
    return true;
  }
  var url = URL.createObjectURL(file);
  var link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  return false;
};

Module.switchbackCopy = function (text) {
  if (!navigator.clipboard) return;
  navigator.clipboard.writeText(text).catch(function (err) {
    console.warn('The text could not be copied: ' + err);
  });
};

// Reminders need the player's leave; browsers let a page ask only in answer to a gesture.
function switchbackAskNotifications() {
  document.removeEventListener('pointerup', switchbackAskNotifications, true);
  if (typeof Notification !== 'undefined' && Notification.permission === 'default' && Notification.requestPermission)
    Notification.requestPermission().catch(function () {});
}
document.addEventListener('pointerup', switchbackAskNotifications, true);
