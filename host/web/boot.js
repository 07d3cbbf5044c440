// The page's first script, a file of its own because the page's content policy runs no inline
// script: checks that the browser can run the game, reads the deployment's settings
// (deployment.json beside the page), narrows the policy's connections to the page's own origin
// and the one promotion server chosen, and only then starts the game's own script.
//
// deployment.json: {"promo-server": "URL", "privacy-url": "URL"}; a missing file or an empty
// value means no promotion server or no privacy page. The address parameters promo-server,
// privacy-url and script are taken only by a page served from a loopback address (the test
// server, scripts/web --serve): a shared link must not point the game at another server.
(function () {
  var status = document.getElementById("status");
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    status.textContent = "Tamberlune needs WebAssembly, which this browser does not offer. " +
      "Please open the page in a current browser.";
    console.log("page: no WebAssembly");
    return;
  }
  var probe = document.createElement("canvas");
  var gl = null;
  try { gl = probe.getContext("webgl") || probe.getContext("experimental-webgl"); } catch (e) {}
  if (!gl) {
    // The game still draws without it, only more slowly.
    console.log("page: no WebGL; drawing in software");
    var note = document.createElement("div");
    note.textContent = "This browser offers no WebGL: the game is drawn in software and may be slow.";
    note.style.cssText = "position:fixed;left:0;right:0;bottom:0;background:#fe8;color:#000;" +
      "font:14px sans-serif;padding:4px;text-align:center";
    document.body.appendChild(note);
    setTimeout(function () { note.remove(); }, 8000);
  }
  var canvas = document.getElementById("canvas");
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  canvas.addEventListener("pointerdown", function () { this.focus(); });

  // --- The deployment's settings, and the address's on a loopback page ------------------------
  var settingsFile = "deployment.json";
  var params = new URLSearchParams(window.location.search);
  var loopback = /^(localhost|127(\.\d{1,3}){3}|\[::1\])$/.test(window.location.hostname);
  var secure = window.location.protocol === "https:";
  var testOnly = ["promo-server", "privacy-url", "script"].filter(function (name) {
    return params.get(name) !== null;
  });
  if (testOnly.length && !loopback) {
    console.log("page: refused " + testOnly.join(", ") + " in the address " +
      "(taken only by a page served from a loopback address)");
  }

  // A stalled network must not keep the game from starting: after 10 s it starts without settings.
  function readSettings() {
    var stop = new AbortController();
    var timer = setTimeout(function () { stop.abort(); }, 10000);
    return fetch(settingsFile, { cache: "no-cache", signal: stop.signal }).then(function (response) {
      if (response.status === 404) {
        console.log("page: no " + settingsFile + ": no promotion server and no privacy page");
        return {};
      }
      if (!response.ok) throw new Error("HTTP status " + response.status);
      return response.json().then(function (json) {
        if (!json || typeof json !== "object" || Array.isArray(json))
          throw new Error("not a JSON object");
        return json;
      });
    }).catch(function (e) {
      var why = e.name === "AbortError" ? "no answer within 10 s" : e.message;
      console.log("page: cannot read " + settingsFile + " (" + why +
        "): no promotion server and no privacy page");
      return {};
    }).finally(function () { clearTimeout(timer); });
  }

  // One address: the address's parameter on a loopback page, else the settings' text.
  function choose(settings, name) {
    var given = loopback ? params.get(name) : null;
    if (given) return { value: given, from: "the address" };
    var value = settings[name];
    if (value === undefined || value === null || value === "") return { value: "", from: "" };
    if (typeof value !== "string") {
      console.log("page: refused " + name + " in " + settingsFile + ": not a text");
      return { value: "", from: "" };
    }
    return { value: value, from: settingsFile };
  }

  // A second policy beside the page's own: a connection must pass both, so this one narrows the
  // page's connections to its origin and the promotion server's. The game checks the address
  // itself (and says why it refuses one); an address that is no web address adds nothing here.
  function allowConnections(server) {
    var sources = ["'self'"];
    try {
      var url = new URL(server);
      var fetchable = url.protocol === "https:" || (url.protocol === "http:" && !secure);
      if (fetchable) sources.push(url.origin);
    } catch (e) { /* no server, or none the game would take */ }
    var policy = document.createElement("meta");
    policy.httpEquiv = "Content-Security-Policy";
    policy.content = "connect-src " + sources.join(" ");
    document.head.appendChild(policy);
  }

  function startGame() {
    var template = document.getElementById("game-script").content.querySelector("script");
    var tag = document.createElement("script");
    tag.src = template.getAttribute("src");
    tag.onerror = function () { status.textContent = "The game could not be loaded."; };
    document.body.appendChild(tag);
  }

  readSettings().then(function (settings) {
    var promo = choose(settings, "promo-server");
    var privacy = choose(settings, "privacy-url");
    allowConnections(promo.value);
    // What the game reads before it starts (host/web/WebPage.cpp, page.js).
    window.Module = window.Module || {};
    window.Module.deployment = {
      promoServer: promo.value, promoServerFrom: promo.from,
      privacyUrl: privacy.value, privacyUrlFrom: privacy.from,
      secure: secure, loopback: loopback,
    };
    startGame();
  });
})();
