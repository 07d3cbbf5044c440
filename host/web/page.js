// The page's side of the game (runs before the game's own code, inside its Module): the address
// parameters become the game's options, /data is loaded from the browser's storage before the
// game starts and saved after each store write, a named play script is fetched into /play, the
// browser's back gesture becomes the back key, and saved photos are offered for download.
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
