// Runs inside tintara.js before the program: the documents folder on the
// browser's lasting store (IndexedDB), loaded before main starts, and the
// copy back after each finished save; the loop's sleep and its wake-ups;
// the page's full screen.
(function () {
  var folder = "/documents";
  var syncing = false;
  var again = false;
  var lasting = false;
  var leftPrefix = "tintara-left:";
  Module["documentsSyncs"] = 0;  // finished copies to the store (tests wait on it)
  Module["documentsPending"] = false;

  function copyOut() {
    syncing = true;
    Module["documentsPending"] = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) err("tintara: the saved games could not be stored: " + error);
      else Module["documentsSyncs"]++;
      if (again) {
        again = false;
        copyOut();
      } else {
        Module["documentsPending"] = false;
      }
    });
  }

  Module["tintaraLasting"] = function () { return lasting; };

  Module["tintaraSyncDocuments"] = function () {
    if (!lasting) return;
    if (syncing) again = true;
    else copyOut();
  };

  // Whether IndexedDB can be used here: missing, or refused (site data
  // blocked, a private window of some browsers), the answer says why.
  function probeStore(done) {
    var store;
    try {
      store = window.indexedDB;
    } catch (e) {
      store = undefined;
    }
    if (!store || typeof store.open !== "function") {
      done("this browser has no storage for web pages (IndexedDB).");
      return;
    }
    var settled = false;
    function answer(why) {
      if (settled) return;
      settled = true;
      done(why);
    }
    var refused = "this browser does not let the page keep data (site data is blocked).";
    try {
      var request = store.open("tintara-probe", 1);
      request.onsuccess = function () {
        try { request.result.close(); } catch (e) { /* closed already */ }
        answer("");
      };
      request.onerror = function (event) {
        if (event && event.preventDefault) event.preventDefault();
        answer(refused);
      };
      request.onblocked = function () { answer(""); };
    } catch (e) {
      answer(refused);
    }
  }

  // What the last visit wrote as it went (see below) and the store may have
  // missed: newer than the store's copy, it comes back into the folder.
  function takeBack() {
    var back = false;
    try {
      var keys = [];
      for (var i = 0; i < localStorage.length; ++i) {
        var key = localStorage.key(i);
        if (key && key.indexOf(leftPrefix) === 0) keys.push(key);
      }
      keys.forEach(function (key) {
        var name = key.slice(leftPrefix.length);
        var kept = JSON.parse(localStorage.getItem(key));
        localStorage.removeItem(key);
        if (!kept || typeof kept.data !== "string" || name.indexOf("/") >= 0 || name === "." || name === "..") return;
        var path = folder + "/" + name;
        var there = FS.analyzePath(path);
        if (there.exists && FS.stat(path).mtime.getTime() >= kept.time) return;
        var text = atob(kept.data), bytes = new Uint8Array(text.length);
        for (var k = 0; k < text.length; ++k) bytes[k] = text.charCodeAt(k);
        FS.writeFile(path, bytes);
        FS.utime(path, kept.time, kept.time);
        back = true;
      });
    } catch (e) {
      err("tintara: the last visit's saves could not be taken back: " + e);
    }
    return back;
  }

  Module["preRun"] = [].concat(Module["preRun"] || []);
  Module["preRun"].push(function () {
    FS.mkdir(folder);
    addRunDependency("tintara-documents");
    probeStore(function (why) {
      if (why) {
        // The game runs on, its files in memory for this visit only; it says so once.
        Module["documentsProblem"] = why;
        err("tintara: saved games are kept for this visit only: " + why);
        removeRunDependency("tintara-documents");
        return;
      }
      lasting = true;
      FS.mount(IDBFS, {}, folder);
      FS.syncfs(true, function (error) {
        if (error) {
          err("tintara: the saved games could not be read: " + error);
          Module["documentsProblem"] = "the saved games could not be read from this browser's storage.";
        }
        if (takeBack()) copyOut();
        removeRunDependency("tintara-documents");
      });
    });
    // A page served by the scores server sends its records to its own origin,
    // and to no other: the mark says only whether, never where.
    var scores = document.querySelector('meta[name="tintara-scores"]');
    if (scores && scores.content === "same-origin" && /^https?:$/.test(location.protocol)) {
      ENV["TINTARA_SCORES_ORIGIN"] = location.origin;
    }
    // A script for the run, handed over by the page (tests drive the game so).
    if (typeof Module["scriptText"] === "string") {
      FS.writeFile("/tmp/tintara.script", Module["scriptText"]);
    }
  });

  // The loop sleeps between due frames; input and changes of the window wake it.
  var timer = 0;
  function wake(redraw) {
    if (timer) {
      clearTimeout(timer);
      timer = 0;
    }
    if (Module["_tintara_wake"]) Module["_tintara_wake"](redraw ? 1 : 0);
  }
  Module["tintaraSleep"] = function (ms) {
    if (timer) clearTimeout(timer);
    timer = setTimeout(function () {
      timer = 0;
      wake(false);
    }, Math.max(0, ms));
  };
  ["pointerdown", "pointermove", "pointerup", "pointercancel", "touchstart", "touchmove", "touchend", "touchcancel",
   "mousedown", "mousemove", "mouseup", "wheel", "keydown", "keyup", "focus", "blur"].forEach(function (name) {
    addEventListener(name, function () { wake(false); }, { capture: true, passive: true });
  });
  // A resize may clear or move the canvas: the whole frame is drawn again.
  addEventListener("resize", function () { wake(true); });
  document.addEventListener("fullscreenchange", function () {
    if (!document.fullscreenElement) Module["wantFullscreen"] = false;
    wake(true);
  });

  // Full screen: the page's own, asked at once, or at the player's next
  // gesture where the browser wants one (a setting restored at start).
  function enter() {
    var root = document.documentElement;
    var ask = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!ask || document.fullscreenElement) return;
    try {
      var asked = ask.call(root, { navigationUI: "hide" });
      if (asked && asked.catch) asked.catch(function () { /* waits for a gesture */ });
    } catch (e) { /* waits for a gesture */ }
  }
  Module["tintaraFullscreen"] = function (on) {
    Module["wantFullscreen"] = on;
    if (on) enter();
    else if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(function () {});
  };
  ["pointerup", "keyup", "touchend"].forEach(function (name) {
    addEventListener(name, function () {
      if (Module["wantFullscreen"] && !document.fullscreenElement) enter();
    }, true);
  });
})();

// A page that is hidden or left saves the running game at once (the game
// hears "suspend"). The store's answers come too late for a page being left,
// so the documents are also written where a write ends before the handler
// returns (the page's local storage), and the next visit takes them back.
(function () {
  var folder = "/documents";
  var leftPrefix = "tintara-left:";
  function keepNow() {
    if (!Module["tintaraLasting"] || !Module["tintaraLasting"]()) return;
    try {
      FS.readdir(folder).forEach(function (name) {
        if (name === "." || name === "..") return;
        var path = folder + "/" + name;
        var stat = FS.stat(path);
        if (!FS.isFile(stat.mode)) return;
        var bytes = FS.readFile(path), text = "";
        for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        localStorage.setItem(leftPrefix + name, JSON.stringify({ time: stat.mtime.getTime(), data: btoa(text) }));
      });
    } catch (e) {
      err("tintara: the saved games could not be kept as the page went: " + e);
    }
  }
  function leaving() {
    if (Module["_tintara_page_hidden"]) Module["_tintara_page_hidden"]();
    keepNow();
  }
  addEventListener("pagehide", leaving);
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") leaving();
  });
})();

// The phone's keyboard for the game's text fields (engine/system/TextInput.h).
// A browser brings it up only for an element focused inside the touch's own
// handler, before the game has seen the tap: the game offers its field while
// it can be edited, and a tap in that area focuses a hidden input laid over it.
// What is typed there goes to the game whole (Backspace and the keyboard's own
// corrections included), Enter ends the editing, and the keyboard goes once
// the game stops editing. A mouse and a desktop's keys reach the game as ever.
(function () {
  var input = null;
  var field = null;  // x, y, w, h as shares of the canvas; editing, text, max
  var composing = false;
  var waiting = 0;  // a tap focused the input; the game has yet to start editing

  function make() {
    input = document.createElement("input");
    input.type = "text";
    input.setAttribute("aria-label", "Name");
    input.setAttribute("autocomplete", "off");
    input.setAttribute("autocapitalize", "words");
    input.setAttribute("autocorrect", "off");
    input.setAttribute("spellcheck", "false");
    input.setAttribute("enterkeyhint", "done");
    // Unseen, and never in a finger's way; 16 px so that no browser zooms to it.
    input.style.cssText = "position:absolute;opacity:0;border:0;margin:0;padding:0;outline:none;" +
      "background:transparent;color:transparent;caret-color:transparent;font-size:16px;pointer-events:none";
    document.body.appendChild(input);
    // Its keys are the input's own: the game's key handling must not see them twice.
    ["keydown", "keyup", "keypress"].forEach(function (name) {
      input.addEventListener(name, function (event) {
        if (event.key === "Escape") return;  // the back key stays the game's
        event.stopPropagation();
        if (name === "keydown" && (event.key === "Enter" || event.keyCode === 13) && !event.isComposing) {
          event.preventDefault();
          if (Module["_tintara_text_entered"]) Module["_tintara_text_entered"]();
          wake();
        }
      });
    });
    input.addEventListener("compositionstart", function () { composing = true; });
    input.addEventListener("compositionend", function () {
      composing = false;
      send();
    });
    input.addEventListener("input", send);
  }

  function wake() {
    if (Module["_tintara_wake"]) Module["_tintara_wake"](0);
  }

  function send() {
    if (!field || !field.editing || !Module["_tintara_text_typed"]) return;
    Module["_tintara_text_typed"](stringToNewUTF8(input.value));  // the program frees it
    wake();
  }

  // The input lies over the field, so that the browser keeps it in view above the keyboard.
  function place() {
    if (!input || !field) return;
    var box = Module["canvas"].getBoundingClientRect();
    input.style.left = box.left + window.scrollX + field.x * box.width + "px";
    input.style.top = box.top + window.scrollY + field.y * box.height + "px";
    input.style.width = Math.max(1, field.w * box.width) + "px";
    input.style.height = Math.max(1, field.h * box.height) + "px";
  }

  function focused() { return input && document.activeElement === input; }

  function letGo() {
    if (waiting) clearTimeout(waiting);
    waiting = 0;
    if (focused()) input.blur();
    // A browser may have scrolled the page to keep the input above its keyboard.
    if (window.scrollX || window.scrollY) window.scrollTo(0, 0);
  }

  // The game's word on its field: null when there is none.
  Module["tintaraTextField"] = function (next) {
    var was = field;
    field = next;
    if (!field) {
      letGo();
      return;
    }
    if (!input) make();
    place();
    input.maxLength = field.max > 0 ? field.max : 524288;
    // Corrected by the game (what its rule leaves out): the input follows, but not in the middle of a word.
    if (!composing && input.value !== field.text) input.value = field.text;
    if (field.editing) {
      if (waiting) clearTimeout(waiting);
      waiting = 0;
    } else if (was && was.editing) {
      letGo();
    }
  };

  addEventListener("resize", place);
  addEventListener("touchend", function (event) {
    if (!field || field.editing || !event.changedTouches || !event.changedTouches.length) return;
    var touch = event.changedTouches[0];
    var box = Module["canvas"].getBoundingClientRect();
    var x = (touch.clientX - box.left) / box.width, y = (touch.clientY - box.top) / box.height;
    if (x < field.x || x > field.x + field.w || y < field.y || y > field.y + field.h) return;
    input.value = field.text;
    input.focus();
    // The tap also reaches the game, which starts the editing; if it does not, the keyboard goes.
    if (waiting) clearTimeout(waiting);
    waiting = setTimeout(function () {
      waiting = 0;
      if (!field || !field.editing) letGo();
    }, 1500);
  }, true);
})();
