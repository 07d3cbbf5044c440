// The phone test: the web build in headless Chromium under phone emulation (844 x 390 and 390 x
// 844 CSS pixels at a device pixel ratio of 3, touch), driven through puppeteer-core.
//
//   node tests/web/phone-test.js BASE_URL SITE_DIR OUT_DIR
//
// BASE_URL serves SITE_DIR, a copy of the page's folder that this test may change (it makes a
// new build of it by editing the script and stamping the service worker again). Checks the
// backing store's density, the manifest, the icons and installability; touch like an app (no
// zoom, one finger, cancelled touches); the turn picture upright with the game in the
// background; the lifecycle; the banner's height; a start with the network off after one
// visit, reaching level 1 by touch; a new build replacing the kept one whole; and the page's
// clock on a slow phone. Writes screenshots into OUT_DIR and prints the figures it measures.
"use strict";
const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");
const { launch } = require("./browsers");
const { watchConsole, waitForNode, checkNoPageErrors } = require("./browser-test.js");

const [base, siteDir, outDir] = process.argv.slice(2);
if (!base || !siteDir || !outDir) {
  console.error("usage: phone-test.js BASE_URL SITE_DIR OUT_DIR");
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const repo = path.resolve(__dirname, "../..");
const log = [];

const tally = require("./tally")();
const check = tally.check;
function finish() {
  fs.writeFileSync(path.join(outDir, "phone-console.log"), log.join("\n") + "\n");
  if (tally.failed) console.log(`the pages' console is in ${path.join(outDir, "phone-console.log")}`);
  console.log(`phone: ${tally.passed} passed, ${tally.failed} failed`);
  process.exit(tally.failed ? 1 : 0);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const stored = (page, key) =>
  page.evaluate((k) => Module.ccall("tamberlune_stored", "string", ["string"], [k]), key);
// Where a play-script target is in the page's CSS pixels, or null.
const targetPoint = (page, target) =>
  page.evaluate((t) => Module.tamberlunePage.targetPoint(t), target);

const landscape = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
                    isLandscape: true };
const upright = { ...landscape, width: 390, height: 844, isLandscape: false };

// A phone-sized page with its console watched, and the game's clock and touches at hand.
async function phonePage(browser, viewport = landscape, beforeLoad) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  const con = watchConsole(page, log);
  const cdp = await page.createCDPSession();
  return { page, con, cdp };
}

const gameClock = async (page) => {
  const text = await page.evaluate(() => Module.ccall("tamberlune_game_clock", "string", [], []));
  const [frames, seconds] = text.split(",").map(Number);
  return { frames, seconds };
};
const lastTouch = (page) =>
  page.evaluate(() => Module.ccall("tamberlune_last_touch", "string", [], []));

// Touches through the browser's own touch input: `points` are the fingers down after the event.
const touch = (cdp, type, points) => cdp.send("Input.dispatchTouchEvent", {
  type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 2, radiusY: 2 })),
});

async function tapByTouch(session, target) {
  const at = await targetPoint(session.page, target);
  if (!at) throw new Error("no node " + target);
  await touch(session.cdp, "touchStart", [{ ...at, id: 1 }]);
  await sleep(70);
  await touch(session.cdp, "touchEnd", []);
}

// Through the start scene, the splash and the privacy notice to the main menu, then by touch
// to level 1.
async function toLevel1(session, shotPrefix) {
  const { page, con } = session;
  await con.waitFor(/scene MainMenu$/, 60000);
  await waitForNode(page, "btnOk", 20000);
  await sleep(1500);  // the notice slides in
  if (shotPrefix) await page.screenshot({ path: path.join(outDir, `${shotPrefix}-main-menu.png`) });
  await tapByTouch(session, "btnOk");
  await sleep(1200);
  await tapByTouch(session, "play");
  await con.waitFor(/scene GamePlaySceneSelection$/, 20000);
  await waitForNode(page, "Button_1", 20000);
  await sleep(4500);
  if (shotPrefix) await page.screenshot({ path: path.join(outDir, `${shotPrefix}-level-map.png`) });
  await tapByTouch(session, "Button_1");
  await con.waitFor(/scene GamePlaySceneFirst$/, 20000);
}

// Each step is a group of checks; one that throws fails its group and the rest go on.
async function step(name, fn) {
  try {
    await fn();
  } catch (e) {
    check(name, false, e.message);
  }
}

// --- The first visit: density, manifest, icons, installability, touch, upright, lifecycle ----
async function firstVisit(browser) {
  const session = await phonePage(browser);
  const { page, con, cdp } = session;
  const missing = [];
  page.on("response", (r) => { if (r.status() === 404) missing.push(r.url()); });
  const started = Date.now();
  await page.goto(base + "index.html", { waitUntil: "load", timeout: 60000 });
  await con.waitFor(/scene Policy$/, 60000);
  await page.waitForFunction(() => Module.ccall("tamberlune_game_clock", "string", [], [])
    .split(",")[0] > 0, { timeout: 20000 });
  console.log(`figure: page load to the first frame on a phone ${((Date.now() - started) / 1000).toFixed(1)} s`);

  await step("the canvas's backing store has the screen's density", async () => {
    const size = await page.evaluate(() => ({
      w: Module.canvas.width, h: Module.canvas.height,
      cssW: Module.canvas.getBoundingClientRect().width,
      cssH: Module.canvas.getBoundingClientRect().height,
      ratio: Module.tamberlunePage.pixelRatio,
    }));
    check("the canvas's backing store has the screen's density",
      size.w >= 2 * size.cssW && size.h >= 2 * size.cssH && size.cssW === 844 && size.cssH === 390,
      `${size.w} x ${size.h} pixels for ${size.cssW} x ${size.cssH} CSS pixels (ratio ${size.ratio})`);
  });

  await step("the manifest is read and each icon loads at its size", async () => {
    const { errors, data } = await cdp.send("Page.getAppManifest");
    const manifest = JSON.parse(data || "{}");
    const icons = (manifest.icons || []).map((i) => ({ src: i.src, size: Number(i.sizes.split("x")[0]) }));
    icons.push({ src: "apple-touch-icon.png", size: 180 }, { src: "favicon.ico", size: 32 });
    const loaded = await page.evaluate((list) => Promise.all(list.map((icon) => new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve(`${icon.src} ${img.naturalWidth}x${img.naturalHeight}`);
      img.onerror = () => resolve(`${icon.src} failed`);
      img.src = new URL(icon.src, location.href).href;
    }))), icons);
    const right = icons.every((icon, i) => loaded[i].endsWith(` ${icon.size}x${icon.size}`));
    const maskable = (manifest.icons || []).some((i) => /maskable/.test(i.purpose || ""));
    check("the manifest is read and each icon loads at its size",
      errors.length === 0 && manifest.display === "fullscreen" &&
        manifest.orientation === "landscape" && maskable && right,
      `${errors.map((e) => e.message).join("; ") || "no manifest errors"}; ${loaded.join(", ")}`);
  });

  await step("Chromium reports no installability errors", async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    check("Chromium reports no installability errors", installabilityErrors.length === 0,
      installabilityErrors.map((e) => e.errorId).join(", "));
  });

  await step("a double tap and a pinch leave the page's zoom at 1", async () => {
    const at = { x: 600, y: 200 };
    for (let i = 0; i < 2; i++) {
      await touch(cdp, "touchStart", [{ ...at, id: 1 }]);
      await sleep(40);
      await touch(cdp, "touchEnd", []);
      await sleep(80);
    }
    await cdp.send("Input.synthesizePinchGesture", { x: 400, y: 200, scaleFactor: 2.5,
                                                     gestureSourceType: "touch" });
    await sleep(600);
    const scale = await page.evaluate(() => window.visualViewport.scale);
    check("a double tap and a pinch leave the page's zoom at 1", scale === 1, `scale ${scale}`);
  });

  await step("a second finger neither moves nor ends the first; a cancelled touch ends as cancelled", async () => {
    const seen = [];
    const note = async () => { await sleep(120); seen.push(await lastTouch(page)); };
    const a = { x: 100, y: 100, id: 1 }, b = { x: 500, y: 300, id: 2 };
    await touch(cdp, "touchStart", [a]); await note();
    await touch(cdp, "touchMove", [{ ...a, x: 120 }]); await note();
    await touch(cdp, "touchStart", [{ ...a, x: 120 }, b]); await note();
    await touch(cdp, "touchMove", [{ ...a, x: 120 }, { ...b, x: 520 }]); await note();
    // The second finger lifts (the points given are the ones that end).
    await touch(cdp, "touchEnd", [{ ...b, x: 520 }]); await note();
    await touch(cdp, "touchMove", [{ ...a, x: 140 }]); await note();
    await touch(cdp, "touchCancel", []); await note();
    const phases = seen.map((s) => s.split(" ").slice(0, 2).join(" "));
    // In the canvas's pixels: 3 a CSS pixel, capped at 2.
    const ratio = await page.evaluate(() => Module.tamberlunePage.pixelRatio);
    const want = ["Began", "Moved", "Moved", "Moved", "Moved", "Moved", "Cancelled"];
    // (the count of touches handed over shows nothing extra came from the second finger)
    const xs = [100, 120, 120, 120, 120, 140, 140].map((x) => String(x * ratio));
    check("a second finger neither moves nor ends the first; a cancelled touch ends as cancelled",
      phases.every((p, i) => p === `${want[i]} ${xs[i]}`), seen.join(" | "));
  });

  await step("upright, the turn picture shows and no frame runs; turned back the game goes on", async () => {
    await con.waitFor(/scene MainMenu$/, 60000);
    await sleep(1500);
    await page.screenshot({ path: path.join(outDir, "phone-landscape.png") });
    const scene = await page.evaluate(() => Module.tamberlunePage.scene);
    const sound = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
      Module.SDL2.audioContext.state);
    await page.setViewport(upright);
    await sleep(300);
    const soundUpright = await sound();
    const before = await gameClock(page);
    await sleep(2000);
    const after = await gameClock(page);
    const shown = await page.evaluate(() => {
      const turn = document.getElementById("turn");
      return getComputedStyle(turn).display !== "none" && turn.querySelector("img").naturalWidth > 0 &&
        Module.tamberlunePage.background;
    });
    await page.screenshot({ path: path.join(outDir, "phone-upright.png") });
    await page.setViewport(landscape);
    await sleep(1000);
    const back = await gameClock(page);
    const sceneAfter = await page.evaluate(() => Module.tamberlunePage.scene);
    const soundBack = await sound();
    check("upright, the turn picture shows and no frame runs; turned back the game goes on",
      shown && after.frames === before.frames && after.seconds === before.seconds &&
        back.frames > after.frames && sceneAfter === scene && soundUpright === "suspended" &&
        soundBack === "running",
      `turn picture ${shown ? "shown" : "not shown"}; frames ${before.frames} -> ${after.frames} ` +
      `in 2 s upright, ${back.frames} 1 s after turning back; scene ${scene} -> ${sceneAfter}; ` +
      `sound ${soundUpright} upright, ${soundBack} turned back`);
  });

  await step("a frozen or hidden page is the game's background", async () => {
    // Frozen, then active again but hidden (as Chromium leaves it): background all along;
    // brought to the front, the game goes on.
    await cdp.send("Page.setWebLifecycleState", { state: "frozen" });
    await sleep(200);
    await cdp.send("Page.setWebLifecycleState", { state: "active" });
    const hidden = await page.evaluate(() => [document.visibilityState, Module.tamberlunePage.background]);
    const before = await gameClock(page);
    await sleep(500);
    const still = await gameClock(page);
    const other = await browser.newPage();
    await other.bringToFront();
    await page.bringToFront();
    await other.close();
    await sleep(500);
    const shown = await page.evaluate(() => [document.visibilityState, Module.tamberlunePage.background]);
    const after = await gameClock(page);
    check("a frozen or hidden page is the game's background",
      hidden[1] && still.frames === before.frames && !shown[1] && after.frames > still.frames,
      `frozen then ${hidden[0]}: background ${hidden[1]}, frames ${before.frames} -> ${still.frames}; ` +
      `${shown[0]}: background ${shown[1]}, frames ${after.frames}`);
  });

  check("no file the page asks for is missing (favicon included)", missing.length === 0,
    missing.join(", "));
  await page.close();
}

// --- Offline after one visit: the start, the main menu and level 1 by touch, the banner -------
async function offlineVisit(browser) {
  const session = await phonePage(browser);
  const { page, con } = session;
  const fromNetwork = [];
  page.on("response", (r) => {
    if (/\/(index\.(html|js|wasm|data)|boot\.js)$/.test(new URL(r.url()).pathname) &&
        !r.fromServiceWorker())
      fromNetwork.push(r.url());
  });
  await page.setOfflineMode(true);
  await page.goto(base + "index.html", { waitUntil: "load", timeout: 60000 });
  await step("with the network off, the game starts and reaches level 1 by touch", async () => {
    await toLevel1(session, "phone");
    check("with the network off, the game starts and reaches level 1 by touch",
      fromNetwork.length === 0, fromNetwork.join(", ") || "page, script, wasm and data from the worker");
    // The worker keeps the page's own files and nothing else.
    const kept = await page.evaluate(async () => {
      const names = (await caches.keys()).filter((n) => n.startsWith("tamberlune-"));
      const cache = await caches.open(names[0]);
      return { names, files: (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)).sort() };
    });
    const expected = ["app.webmanifest", "apple-touch-icon.png", "boot.js", "favicon.ico", "icon-192.png",
      "icon-512.png", "icon-maskable-512.png", "index.data", "index.html", "index.js", "index.wasm",
      "turn-phone.png"];
    check("one build is kept, and only the page's own files",
      kept.names.length === 1 && kept.files.join() === expected.join(), kept.files.join(", "));
    // Once the level's loading screen has gone, its banner shows.
    await page.waitForFunction(() => Module.ccall("tamberlune_stored", "string", ["string"],
      ["isOnLoading"]) === "false", { timeout: 20000 });
    await sleep(1000);
    await page.screenshot({ path: path.join(outDir, "phone-level1.png") });
    // 390 CSS pixels tall: a 32 px banner, reported in the canvas's pixels.
    const ratio = await page.evaluate(() => Module.tamberlunePage.pixelRatio);
    const banner = await stored(page, "adData");
    check("the banner is a phone's for the page's height", Number(banner) === 32 * ratio,
      `reported ${banner} px at ${ratio} pixels per CSS pixel`);
  });

  await step("a stored key is kept when the page is hidden and closed", async () => {
    await page.setOfflineMode(false);
    // The key the level map leaves behind.
    const key = "isOnMain";
    const value = await stored(page, key);
    // A new tab hides this one, which is then closed at once.
    const again = await phonePage(browser);
    await sleep(300);
    const background = await page.evaluate(() => Module.tamberlunePage.background);
    await page.close({ runBeforeUnload: false });
    await again.page.goto(base + "index.html", { waitUntil: "load", timeout: 60000 });
    await again.con.waitFor(/scene Policy$/, 60000);
    const kept = await stored(again.page, key);
    check("a stored key is kept when the page is hidden and closed", background && kept === value,
      `${key} was ${value} (background on hiding: ${background}), after closing ${kept}`);
    await again.page.close();
  });
  if (!page.isClosed()) await page.close();
}

// --- A new build replaces the kept one whole -------------------------------------------------
async function newBuild(browser) {
  const mark = "window.tamberluneBuildMark = 2;\n";
  fs.appendFileSync(path.join(siteDir, "index.js"), "\n" + mark);
  childProcess.execFileSync("cmake", [`-DPAGE=${siteDir}`,
    `-DWORKER=${path.join(repo, "host/web/service-worker.js")}`, "-P",
    path.join(repo, "host/web/StampWorker.cmake")], { stdio: "ignore" });
  const builds = (page) => page.evaluate(async () => ({
    mark: window.tamberluneBuildMark || 1,
    caches: (await caches.keys()).filter((n) => n.startsWith("tamberlune-")),
  }));
  await step("a new build replaces the kept one whole at the next visit", async () => {
    const first = await phonePage(browser);
    await first.page.goto(base + "index.html", { waitUntil: "load", timeout: 60000 });
    await first.con.waitFor(/scene Policy$/, 60000);
    await first.page.waitForFunction(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return registration && registration.waiting;
    }, { timeout: 60000 });
    const during = await builds(first.page);
    await first.page.close();
    const next = await phonePage(browser);
    await next.page.goto(base + "index.html", { waitUntil: "load", timeout: 60000 });
    await next.con.waitFor(/scene Policy$/, 60000);
    await sleep(500);
    const after = await builds(next.page);
    check("a new build replaces the kept one whole at the next visit",
      during.mark === 1 && after.mark === 2 && after.caches.length === 1,
      `the visit that found it ran build ${during.mark} (kept: ${during.caches.join(", ")}); ` +
      `the next ran build ${after.mark} (kept: ${after.caches.join(", ")})`);
    await next.page.close();
  });
}

// --- A slow phone: a 25 ms task every 30 ms on the page's main thread ------------------------
async function slowPhone(browser) {
  const session = await phonePage(browser, landscape, () => {
    setInterval(() => {
      const end = performance.now() + 25;
      while (performance.now() < end) { /* busy, as a slow phone's other work */ }
    }, 30);
  });
  const { page, con } = session;
  await page.goto(base + "index.html", { waitUntil: "load", timeout: 60000 });
  await step("on a slow phone the main menu comes within 1 s of its game time", async () => {
    const start = await con.waitFor(/scene Policy$/, 60000);
    const startWall = Date.now();
    const menu = await con.waitFor(/scene MainMenu$/, 60000);
    const wall = (Date.now() - startWall) / 1000;
    const gameSeconds = Number(menu.match(/page:\s+([\d.]+) s/)[1]) -
      Number(start.match(/page:\s+([\d.]+) s/)[1]);
    console.log(`figure: on a slow phone the main menu came after ${wall.toFixed(2)} s of wall ` +
      `time for ${gameSeconds.toFixed(2)} s of game time`);
    check("on a slow phone the main menu comes within 1 s of its game time",
      wall <= gameSeconds + 1, `${wall.toFixed(2)} s for ${gameSeconds.toFixed(2)} s`);
  });
  await page.close();
}

async function main() {
  const chromium = await launch("chromium", { viewport: landscape });
  const browser = chromium.browser;
  try {
    await firstVisit(browser);
    await offlineVisit(browser);
    await slowPhone(browser);
    await newBuild(browser);
  } finally {
    await chromium.close();
  }
  checkNoPageErrors(check);
  finish();
}

main().catch((e) => {
  console.log("FAIL the phone test stopped: " + (e && e.stack ? e.stack : e));
  tally.failed++;
  finish();
});
