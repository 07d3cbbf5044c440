// The browser test: the web build in headless Chromium, driven through puppeteer-core, and its
// main path in Firefox ESR too (over WebDriver BiDi, beside Chromium's checks).
//
//   node tests/web/browser-test.js BASE_URL OUT_DIR
//
// The page must be served at BASE_URL with the play scripts under BASE_URL/play/. Checks that the
// page loads and comes through the start scene and the splash to the main menu; that taps on the
// privacy notice's OK, play and a level button reach that level; that a stored key survives a
// reload (that much in both engines); that play scripts pass inside the page; and that without
// WebGL the main menu is drawn in software. Writes screenshots of the main menu (both ways) and
// of level 1 into OUT_DIR, and prints the load time, the busiest frame time of level 1 and a
// closing "N passed, N failed" line.
"use strict";
const fs = require("fs");
const path = require("path");
const { launch } = require("./browsers");

const [base, outDir] = process.argv.slice(2);
if (!base || !outDir) {
  console.error("usage: browser-test.js BASE_URL OUT_DIR");
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const scripts = (process.env.WEB_PLAY_SCRIPTS || "level1.play splashLaunch.play").split(/\s+/);

const tally = require("./tally")();
const check = tally.check;

// Console lines of a page, with a way to wait for one that matches.
// Every error any page threw, whichever test made the page: a fault in a browser callback
// throws outside the checks, so each test ends with a check that there was none.
const pageErrors = [];
function checkNoPageErrors(check) {
  check("no page raised an error", pageErrors.length === 0,
    pageErrors.length ? `${pageErrors.length}, the first: ${pageErrors[0]}` : "");
}

function watchConsole(page, log) {
  const lines = [];
  const waiters = [];
  page.on("console", (msg) => {
    const text = msg.text();
    lines.push(text);
    log.push(text);
    for (const w of waiters.slice()) {
      if (w.re.test(text)) {
        waiters.splice(waiters.indexOf(w), 1);
        w.resolve(text);
      }
    }
  });
  const errors = [];
  page.on("pageerror", (err) => {
    errors.push(err.message);
    pageErrors.push(err.message);
    log.push("pageerror: " + err.message);
  });
  return {
    lines,
    errors,
    waitFor(re, ms) {
      const seen = lines.find((l) => re.test(l));
      if (seen) return Promise.resolve(seen);
      return new Promise((resolve, reject) => {
        const w = { re, resolve };
        waiters.push(w);
        setTimeout(() => {
          const i = waiters.indexOf(w);
          if (i >= 0) {
            waiters.splice(i, 1);
            reject(new Error(`no console line ${re} within ${ms} ms`));
          }
        }, ms);
      });
    },
  };
}

async function tap(page, target) {
  const point = await page.evaluate((t) => Module.tamberlunePage.targetPoint(t), target);
  if (!point) throw new Error("no node " + target + " in scene " + (await sceneOf(page)));
  await page.mouse.click(point.x, point.y, { delay: 80 });
}

async function waitForNode(page, target, ms) {
  await page.waitForFunction((t) => !!Module.tamberlunePage.targetPoint(t), { timeout: ms }, target);
}

const sceneOf = (page) => page.evaluate(() => Module.tamberlunePage && Module.tamberlunePage.scene);
const stored = (page, key) =>
  page.evaluate((k) => Module.ccall("tamberlune_stored", "string", ["string"], [k]), key);

// The game's own frame times (events, update, drawing) since the last call.
async function frameTimes(page) {
  const text = await page.evaluate(() => Module.ccall("tamberlune_frame_times", "string", [], []));
  const [busiest, mean, count] = text.split(",").map(Number);
  return { busiest, mean, count };
}

// Level 1's busiest moment: the first machine set working by a tap once its hand shows (about
// 8.6 s in), with the finger down and moving over it for the sparkle; the screenshot is taken
// in the middle of it.
async function level1BusiestFrame(page, shot) {
  await page.waitForFunction(() => {
    const hand = Module.tamberlunePage.targetPoint("part1/handPointing");
    return hand && Module.ccall("tamberlune_node_visible", "number", ["string"], ["part1/handPointing"]);
  }, { timeout: 20000 });
  const at = await page.evaluate(() => Module.tamberlunePage.targetPoint("part1/rect"));
  if (!at) throw new Error("no part1/rect in level 1");
  await frameTimes(page);
  await page.mouse.click(at.x, at.y, { delay: 60 });
  await page.mouse.down();
  for (let i = 0; i < 30; i++) {
    await page.mouse.move(at.x + (i % 10) * 4, at.y);
    await new Promise((r) => setTimeout(r, 100));
    if (i === 15) await page.screenshot({ path: shot });
  }
  await page.mouse.up();
  return frameTimes(page);
}

// The main path, run in each browser engine: the page loads and comes through the start scene
// and the splash to the main menu; taps on the privacy notice's OK, play and a level button reach
// that level; a stored key and a kept photo survive a reload. `label` names the engine in the
// checks and files of every engine but the first.
async function mainPath(browser, log, label) {
  const named = (text) => (label ? `${text} (${label})` : text);
  const shot = (name) => path.join(outDir, label ? `${name}-${label.toLowerCase()}.png` : `${name}.png`);
  const engine = label || "Chromium";
  const where = label ? ` in ${label}` : "";
  const page = await browser.newPage();
  const con = watchConsole(page, log);

  // --- Launch to the main menu --------------------------------------------------------------
  const started = Date.now();
  await page.goto(base + "index.html", { waitUntil: "load", timeout: 60000 });
  let ok = true;
  for (const scene of ["Policy", "Splash", "MainMenu"]) {
    try {
      await con.waitFor(new RegExp(`scene ${scene}$`), 60000);
      check(named(`the ${scene} scene comes`), true);
      if (scene === "Policy")
        console.log(`figure: page load to the start scene${where} ${((Date.now() - started) / 1000).toFixed(1)} s`);
    } catch (e) {
      ok = check(named(`the ${scene} scene comes`), false, e.message);
      break;
    }
  }
  const loadSeconds = (Date.now() - started) / 1000;
  if (ok) console.log(`figure: page load to main menu${where} ${loadSeconds.toFixed(1)} s`);

  // --- Taps: the privacy notice's OK, play, a level button ---------------------------------
  if (ok) {
    try {
      await waitForNode(page, "btnOk", 20000);
      await new Promise((r) => setTimeout(r, 1500));  // the notice slides in
      await tap(page, "btnOk");
      await new Promise((r) => setTimeout(r, 1500));
      await page.screenshot({ path: shot("main-menu") });
      const fill = await page.evaluate(() => {
        const r = Module.canvas.getBoundingClientRect();
        return { w: r.width, h: r.height, iw: innerWidth, ih: innerHeight };
      });
      check(named("the game fills the window"), fill.w === fill.iw && fill.h === fill.ih,
        `canvas ${fill.w} x ${fill.h} in a window of ${fill.iw} x ${fill.ih}`);
      const software = con.lines.find((l) => /drawing in software/.test(l));
      check(named("the game draws with WebGL"), !software, software);
      // The main menu's first back only makes sure the privacy notice is gone; after it, the
      // browser's back gesture and Escape each open the exit dialog, and "no" closes it.
      await page.keyboard.press("Escape");
      await new Promise((r) => setTimeout(r, 800));
      const backs = [];
      for (const back of [() => page.evaluate(() => history.back()),
                          () => page.keyboard.press("Escape")]) {
        await back();
        await new Promise((r) => setTimeout(r, 600));
        const during = await stored(page, "touchState");
        await tap(page, "no");
        await new Promise((r) => setTimeout(r, 1200));
        backs.push(`${during}/${await stored(page, "touchState")}`);
      }
      check(named("the back gesture and Escape are the back key"), backs.join(" ") === "false/true false/true",
        `touch state while the exit dialog shows / after no: ${backs.join(", ")}`);
      await tap(page, "play");
      await con.waitFor(/scene GamePlaySceneSelection$/, 20000);
      await waitForNode(page, "Button_1", 20000);
      await new Promise((r) => setTimeout(r, 4500));
      await tap(page, "Button_1");
      await con.waitFor(/scene GamePlaySceneFirst$/, 20000);
      check(named("taps on OK, play and level 1's button reach level 1"), true);
      const frame = await level1BusiestFrame(page, shot("level1"));
      console.log(`figure: level 1's busiest moment in ${engine}: busiest frame ` +
        `${frame.busiest.toFixed(1)} ms, mean ${frame.mean.toFixed(1)} ms over ${frame.count} ` +
        `frames (budget 33.3 ms)`);
    } catch (e) {
      ok = check(named("taps on OK, play and level 1's button reach level 1"), false, e.message);
    }
  }

  // --- A stored key survives a reload -------------------------------------------------------
  if (ok) {
    const before = await stored(page, "isOnMain");
    // A photo in the page's gallery folder, as the Java stand-in leaves one there.
    await page.evaluate(() => {
      try { FS.mkdir("/data/gallery"); } catch (e) { /* already there */ }
      FS.writeFile("/data/gallery/photo-1.png", new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]));
      Module.tamberlunePage.saveData();
    });
    // The store's write is copied to IndexedDB asynchronously; wait for the copy to finish.
    await page.waitForFunction(() => !Module.tamberlunePage.saving && Module.tamberlunePage.saves > 0,
      { timeout: 10000 });
    await page.reload({ waitUntil: "load" });
    con.lines.length = 0;
    await con.waitFor(/scene Policy$/, 60000);
    const after = await stored(page, "isOnMain");
    check(named("a stored key survives a reload"), before === "false" && after === "false",
      `isOnMain was ${before}, after the reload ${after}`);
    const offered = await page.$$eval("#gallery a", (links) => links.map((a) => a.download));
    check(named("a kept photo is offered for download after a reload"), offered.includes("photo-1.png"),
      `gallery: ${offered.join(", ") || "empty"}`);
  }
  await page.close();
}

async function main() {
  const firefoxRun = firefoxMainPath();
  const chromium = await launch("chromium");
  const browser = chromium.browser;
  try {
    await mainPath(browser, log, "");

    // --- Play scripts inside the page ----------------------------------------------------------
    for (const script of scripts) {
      const p = await browser.newPage();
      const c = watchConsole(p, log);
      await p.goto(`${base}index.html?script=play/${script}`, { waitUntil: "load", timeout: 60000 });
      try {
        const line = await c.waitFor(/^play: result /, 180000);
        const failures = c.lines.filter((l) => /^play: /.test(l) && !/^play: result /.test(l));
        check(`${script} passes in the page`, /passed$/.test(line), failures.join(" | "));
      } catch (e) {
        check(`${script} passes in the page`, false, e.message);
      }
      await p.close();
    }

    // --- The promotion server and the privacy page come from the page's address ----------------
    {
      const p = await browser.newPage();
      const c = watchConsole(p, log);
      const asked = [];
      p.on("request", (r) => asked.push(r.url()));
      const privacy = `${base}privacy-page.html`;
      const opened = new Promise((resolve) => {
        browser.on("targetcreated", (t) => { if (t.url().startsWith(privacy)) resolve(t.url()); });
        setTimeout(() => resolve(null), 30000);
      });
      await p.goto(`${base}index.html?promo-server=${encodeURIComponent(base + "promo")}` +
        `&privacy-url=${encodeURIComponent(privacy)}`, { waitUntil: "load" });
      try {
        await c.waitFor(/scene MainMenu$/, 60000);
        await p.waitForFunction(() => Module.ccall("tamberlune_node_visible", "number", ["string"],
          ["modal/link"]), { timeout: 20000 });
        await new Promise((r) => setTimeout(r, 1500));  // the notice slides in
        await tap(p, "modal/link");
        const url = await opened;
        const promo = asked.filter((u) => u.startsWith(base + "promo"));
        check("the page's promotion server and privacy page reach the game",
          promo.length > 0 && url === privacy,
          `${promo.length} requests to the promotion server; opened ${url}`);
      } catch (e) {
        check("the page's promotion server and privacy page reach the game", false, e.message);
      }
      await p.close();
    }

    // --- A failing script is reported as failed, with its failed expect -------------------------
    {
      const p = await browser.newPage();
      const c = watchConsole(p, log);
      await p.goto(`${base}index.html?script=fixture/failsAtTheSplash.play`, { waitUntil: "load" });
      try {
        const line = await c.waitFor(/^play: result /, 60000);
        const failure = c.lines.find((l) => /failsAtTheSplash\.play: .*Splash/.test(l));
        check("a failed expect in the page is reported, and the result is failed",
          /failed/.test(line) && !!failure, `${line} | ${failure}`);
      } catch (e) {
        check("a failed expect in the page is reported, and the result is failed", false, e.message);
      }
      await p.close();
    }

    // --- Without WebAssembly the page says so ----------------------------------------------------
    {
      const p = await browser.newPage();
      await p.evaluateOnNewDocument(() => { delete window.WebAssembly; });
      await p.goto(`${base}index.html`, { waitUntil: "load" });
      const text = await p.$eval("#status", (el) => el.textContent);
      check("without WebAssembly the page says what is missing", /needs WebAssembly/.test(text), text);
      await p.close();
    }

    // --- Without WebGL the game draws in software (pixman) -------------------------------------
    {
      const p = await browser.newPage();
      const c = watchConsole(p, log);
      await p.evaluateOnNewDocument(() => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return /webgl/i.test(kind) ? null : getContext.call(this, kind, ...rest);
        };
      });
      await p.goto(`${base}index.html`, { waitUntil: "load", timeout: 60000 });
      const name = "without WebGL the main menu is drawn in software";
      try {
        await c.waitFor(/scene MainMenu$/, 60000);
        await new Promise((r) => setTimeout(r, 2500));  // past the fade-in
        await p.screenshot({ path: path.join(outDir, "main-menu-software.png") });
        // A blank or one-colour canvas would mean the software frames never reach the page.
        const colours = await p.evaluate(() => {
          const from = Module.canvas;
          const copy = document.createElement("canvas");
          copy.width = from.width;
          copy.height = from.height;
          const ctx = copy.getContext("2d");
          ctx.drawImage(from, 0, 0);
          const data = ctx.getImageData(0, 0, copy.width, copy.height).data;
          const seen = new Set();
          for (let i = 0; i < data.length; i += 4 * 97) seen.add(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
          return seen.size;
        });
        const software = c.lines.some((l) => /drawing in software/.test(l));
        check(name, software && colours > 50,
          `${software ? "software" : "not software"}, ${colours} colours sampled`);
      } catch (e) {
        check(name, false, e.message);
      }
      await p.close();
    }

    // --- The transfer backend against the server's test answers --------------------------------
    const t = await browser.newPage();
    const tc = watchConsole(t, log);
    await t.goto(`${base}transfer/transfer-test.html`, { waitUntil: "load", timeout: 60000 });
    try {
      const closing = await tc.waitFor(/^\d+ passed, \d+ failed$/, 120000);
      for (const line of tc.lines.filter((l) => /^(ok  |FAIL) /.test(l)))
        console.log("  transfers: " + line);
      const [, good, bad] = closing.match(/^(\d+) passed, (\d+) failed$/).map(Number);
      // A fault in a browser callback throws outside any case's check: it fails the page too.
      const errors = tc.errors.length ? `${tc.errors.length} page errors: ${tc.errors[0]}` : "";
      check(`the browser's transfer backend (${good} cases)`,
        bad === 0 && good > 0 && !errors, [bad ? `${bad} failed` : "", errors].filter(Boolean).join("; "));
    } catch (e) {
      check("the browser's transfer backend", false, e.message);
    }
    await t.close();
  } finally {
    await chromium.close();
  }

  await firefoxRun;
  checkNoPageErrors(check);
  finish();
}

// The main path in a second engine, so the page uses nothing only one engine has. It runs beside
// Chromium's checks, mostly waiting on the game's own timeline, so it adds little time.
async function firefoxMainPath() {
  try {
    const firefox = await launch("firefox");
    try {
      await mainPath(firefox.browser, firefoxLog, "Firefox");
    } finally {
      await firefox.close();
    }
  } catch (e) {
    check("the main path in Firefox", false, e.message);
  }
}

// Every page's console lines, in order, written to OUT_DIR at the end: console.log for
// Chromium's pages, console-firefox.log for Firefox's.
const log = [];
const firefoxLog = [];
function finish() {
  fs.writeFileSync(path.join(outDir, "console.log"), log.join("\n") + "\n");
  fs.writeFileSync(path.join(outDir, "console-firefox.log"), firefoxLog.join("\n") + "\n");
  if (tally.failed) console.log(`the pages' consoles are in ${outDir}/console*.log`);
  console.log(`${tally.passed} passed, ${tally.failed} failed`);
  process.exit(tally.failed ? 1 : 0);
}

// deploy-test.js drives its pages with the same helpers.
module.exports = { watchConsole, tap, waitForNode, checkNoPageErrors };

if (require.main === module) {
  main().catch((e) => {
    console.log("FAIL the browser test stopped: " + (e && e.stack ? e.stack : e));
    tally.failed++;
    finish();
  });
}
