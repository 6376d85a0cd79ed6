// Runs inside tintara.js before the program: the documents folder on the
// browser's lasting store (IndexedDB), loaded before main starts, and the
// copy back after each finished save.
(function () {
  var folder = "/documents";
  var syncing = false;
  var again = false;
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

  Module["tintaraSyncDocuments"] = function () {
    if (syncing) again = true;
    else copyOut();
  };

  Module["preRun"] = [].concat(Module["preRun"] || []);
  Module["preRun"].push(function () {
    FS.mkdir(folder);
    var lasting = typeof indexedDB !== "undefined";
    if (lasting) {
      FS.mount(IDBFS, {}, folder);
      addRunDependency("tintara-documents");
      FS.syncfs(true, function (error) {
        if (error) err("tintara: the saved games could not be read: " + error);
        removeRunDependency("tintara-documents");
      });
    } else {
      err("tintara: this browser keeps no saved games (no IndexedDB)");
    }
    // A script for the run, handed over by the page (tests drive the game so).
    if (typeof Module["scriptText"] === "string") {
      FS.writeFile("/tmp/tintara.script", Module["scriptText"]);
    }
  });
})();
