// The page's side of the game (runs before the game's own code, inside its Module): the address
// parameters become the game's options, /data is loaded from the browser's storage before the
// game starts and saved after each store write, a named play script is fetched into /play, the
// browser's back gesture becomes the back key, and saved photos are offered for download. As a
// phone app: the page's lifecycle and its upright state are the game's background, the settings
// are saved when the page is hidden, sound follows, the service worker keeps the page for
// offline play and the browser is asked to keep its storage.
//
// Address parameters: banner-height=PX, seed=N, and on a page served from a loopback address
// (boot.js decides) script=NAME.play or script=FOLDER/NAME.play (a file served beside the page,
// or in a folder beside it). The promotion server and the privacy page come from boot.js too.
(function () {
  var params = new URLSearchParams(window.location.search);
  var args = [];
  [["banner-height", "--banner-height"], ["seed", "--seed"]].forEach(function (pair) {
    var value = params.get(pair[0]);
    if (value !== null && value !== "") args.push(pair[1], value);
  });

  // Only a plain file name beside the page, so a parameter can never reach another site.
  var script = Module.deployment && Module.deployment.loopback ? params.get("script") : null;
  var scriptName = null;
  if (script !== null) {
    if (/^([a-z][a-z-]*\/)?[A-Za-z0-9_][A-Za-z0-9_.-]*\.play$/.test(script)) {
      scriptName = script.replace(/^.*\//, "");
      args.push("--script", "/play/" + scriptName);
    } else {
      console.log("play: refused the script name '" + script + "' (NAME.play or FOLDER/NAME.play)");
    }
  }
  Module.arguments = args;

  var page = {
    scene: "",
    started: false,      // the game's frame loop runs
    background: false,   // the game is in the background (hidden, frozen or upright)
    pixelRatio: 1,       // the canvas's pixels per CSS pixel (set by the game)
    saves: 0,
    result: null,
    saving: false,
    again: false,
    status: function (text) {
      var el = document.getElementById("status");
      if (el) {
        el.textContent = text;
        el.style.display = text ? "block" : "none";
      }
    },
    // Copies /data to IndexedDB; writes made while a copy runs get one more copy after it.
    saveData: function () {
      if (page.saving) {
        page.again = true;
        return;
      }
      page.saving = true;
      FS.syncfs(false, function (err) {
        page.saving = false;
        if (err) console.warn("page: could not save the settings: " + err);
        if (page.again) {
          page.again = false;
          page.saveData();
        } else {
          page.saves++;
        }
      });
    },
    offerPhoto: function (path) {
      var gallery = document.getElementById("gallery");
      if (!gallery) return;
      var data;
      try {
        data = FS.readFile(path);
      } catch (e) {
        console.warn("page: cannot read the photo " + path);
        return;
      }
      var url = URL.createObjectURL(new Blob([data], { type: "image/png" }));
      var link = document.createElement("a");
      link.href = url;
      link.download = path.split("/").pop();
      link.title = "Save this photo";
      var img = document.createElement("img");
      img.src = url;
      img.alt = link.download;
      link.appendChild(img);
      gallery.appendChild(link);
      gallery.style.display = "flex";
      page.saveData();
    },
    ready: function () {
      page.status("");
      // The back gesture: one history entry of our own, taken back each time it is used.
      window.history.pushState({ tamberlune: true }, "");
      window.addEventListener("popstate", function () {
        Module.ccall("tamberlune_back_key", null, [], []);
        window.history.pushState({ tamberlune: true }, "");
      });
      // Photos kept from earlier visits.
      try {
        FS.readdir("/data/gallery").filter(function (n) { return /\.png$/.test(n); })
          .sort().forEach(function (n) { page.offerPhoto("/data/gallery/" + n); });
      } catch (e) { /* no gallery yet */ }
      page.started = true;
      followPageLifecycle();
    },
    ended: function () {
      page.status("The game has ended. Reload the page to play again.");
    },
    scriptEnded: function (status, failure) {
      page.result = { status: status, failure: failure };
      console.log("play: result " + (status === 0 ? "passed" : "failed (" + status + ")"));
    },
    // Where a play-script target is, in the page's CSS pixels ({x, y}), or null.
    targetPoint: function (target) {
      var text = Module.ccall("tamberlune_target_pixel", "string", ["string"], [target]);
      if (!text) return null;
      var canvas = Module.canvas;
      var rect = canvas.getBoundingClientRect();
      var xy = text.split(",").map(Number);
      return {
        x: rect.left + xy[0] * rect.width / canvas.width,
        y: rect.top + xy[1] * rect.height / canvas.height,
      };
    },
  };
  Module.tamberlunePage = page;

  // --- The page's lifecycle is the game's ----------------------------------------------------
  // Hidden (another tab, the phone locked), frozen or held upright, the game is in the
  // background: no frames, no sound, game time still. The settings are saved on the way out,
  // so a tab closed right after a level loses nothing.
  function followPageLifecycle() {
    var hidden = document.visibilityState === "hidden";
    var frozen = false;
    var upright = window.matchMedia("(orientation: portrait)");
    function update() {
      var background = hidden || frozen || upright.matches;
      if (background === page.background) return;
      page.background = background;
      Module.ccall("tamberlune_page_background", null, ["number"], [background ? 1 : 0]);
      followWithSound(background);
      if (background) page.saveData();
    }
    document.addEventListener("visibilitychange", function () {
      hidden = document.visibilityState === "hidden";
      update();
    });
    document.addEventListener("freeze", function () { frozen = true; update(); });
    document.addEventListener("resume", function () { frozen = false; update(); });
    window.addEventListener("pagehide", function () { page.saveData(); });
    if (upright.addEventListener) upright.addEventListener("change", update);
    else upright.addListener(update);
    update();
    lockLandscape();
    document.addEventListener("fullscreenchange", lockLandscape);
  }

  // Sound stops in the background and comes back with the foreground; where the browser wants
  // a touch first (the first one, or after the phone was locked), the next touch brings it.
  function audioContext() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  function followWithSound(background) {
    var context = audioContext();
    if (!context) return;
    if (background) context.suspend().catch(function () {});
    else context.resume().catch(function () {});
  }
  ["touchstart", "pointerdown", "keydown"].forEach(function (type) {
    document.addEventListener(type, function () {
      var context = audioContext();
      if (context && context.state !== "running" && !page.background)
        context.resume().catch(function () {});
    }, { capture: true, passive: true });
  });

  // Installed or fullscreen, the page asks for landscape where the browser lets it.
  function lockLandscape() {
    var standalone = window.matchMedia("(display-mode: fullscreen), (display-mode: standalone)");
    if (!(document.fullscreenElement || standalone.matches)) return;
    if (screen.orientation && screen.orientation.lock)
      screen.orientation.lock("landscape").catch(function () { /* not allowed here */ });
  }

  // --- Touch like an app: no long-press menu, no selection, no zoom by gesture -------------
  ["contextmenu", "selectstart", "dblclick", "gesturestart"].forEach(function (type) {
    document.addEventListener(type, function (event) { event.preventDefault(); });
  });

  // --- Installable and playable offline ---------------------------------------------------
  // The worker keeps this build; a newer one it finds waits for the next visit. A newer one
  // already waiting when the page opens takes over now, before the game starts, and the page
  // loads again from it whole.
  function keepForOffline() {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
    var askedToTakeOver = false;
    navigator.serviceWorker.addEventListener("controllerchange", function () {
      if (askedToTakeOver) window.location.reload();
    });
    navigator.serviceWorker.register("service-worker.js").then(function (registration) {
      if (registration.waiting && navigator.serviceWorker.controller && !page.started) {
        askedToTakeOver = true;
        registration.waiting.postMessage("take-over");
      }
    }).catch(function (e) {
      console.log("page: no offline play: " + e.message);
    });
    // Progress kept in IndexedDB should not be evicted when the phone runs short of space.
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(function (kept) {
        console.log("page: storage " + (kept ? "kept" : "may be evicted"));
      });
    }
  }
  keepForOffline();

  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) { console.warn(text); };
  Module.setStatus = function (text) { if (text) page.status(text); };
  Module.canvas = document.getElementById("canvas");

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir("/data");
    FS.mount(IDBFS, {}, "/data");
    addRunDependency("tamberlune-data");
    FS.syncfs(true, function (err) {
      if (err) console.warn("page: the stored settings could not be loaded: " + err);
      removeRunDependency("tamberlune-data");
    });
    if (scriptName) {
      addRunDependency("tamberlune-script");
      fetch(script).then(function (response) {
        if (!response.ok) throw new Error("HTTP status " + response.status);
        return response.text();
      }).then(function (text) {
        FS.mkdir("/play");
        FS.writeFile("/play/" + scriptName, text);
      }).catch(function (e) {
        console.log("play: cannot fetch the play script '" + script + "': " + e.message);
      }).finally(function () {
        removeRunDependency("tamberlune-script");
      });
    }
  });
})();
