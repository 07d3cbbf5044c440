// What the browser tests share: a tally of checks, a page's console with a way to wait for a
// line, and the game's own answers (where a node is, a stored key, frame times).
"use strict";

// Counts passed and failed checks and prints each as "ok   NAME" or "FAIL NAME: DETAIL"; at the
// end, the closing "N passed, N failed" line and the exit status.
function makeTally() {
  const tally = {
    passed: 0,
    failed: 0,
    check(name, ok, detail) {
      if (ok) tally.passed++;
      else tally.failed++;
      console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
      return ok;
    },
    // Ends the test; `consoleFile` holds the pages' console, named when something failed.
    finish(consoleFile) {
      if (tally.failed) console.log(`the page's console is in ${consoleFile}`);
      console.log(`${tally.passed} passed, ${tally.failed} failed`);
      process.exit(tally.failed ? 1 : 0);
    },
    // Ends a test that stopped on an error of its own.
    stopped(testName, e) {
      console.log(`FAIL the ${testName} stopped: ` + (e && e.stack ? e.stack : e));
      console.log(`${tally.passed} passed, ${tally.failed + 1} failed`);
      process.exit(1);
    },
  };
  return tally;
}

// Headless Chromium's arguments for the tests: software WebGL, sound without a gesture, and no
// sandbox as root (where Chromium's sandbox refuses to start; anywhere else it stays on).
function chromiumArgs(extra = []) {
  const args = [
    "--headless=new", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
    "--autoplay-policy=no-user-gesture-required", "--disable-gpu-sandbox", "--no-first-run",
    "--no-default-browser-check", ...extra,
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return args;
}

// Console lines of a page, with a way to wait for one that matches.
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
  page.on("pageerror", (err) => log.push("pageerror: " + err.message));
  return {
    lines,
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

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const sceneOf = (page) => page.evaluate(() => Module.tamberlunePage && Module.tamberlunePage.scene);
const stored = (page, key) =>
  page.evaluate((k) => Module.ccall("tamberlune_stored", "string", ["string"], [k]), key);
// Where a play-script target is in the page's CSS pixels, or null.
const targetPoint = (page, target) =>
  page.evaluate((t) => Module.tamberlunePage.targetPoint(t), target);

async function waitForNode(page, target, ms) {
  await page.waitForFunction((t) => !!Module.tamberlunePage.targetPoint(t), { timeout: ms }, target);
}

// The game's own frame times (events, update, drawing) since the last call.
async function frameTimes(page) {
  const text = await page.evaluate(() => Module.ccall("tamberlune_frame_times", "string", [], []));
  const [busiest, mean, count] = text.split(",").map(Number);
  return { busiest, mean, count };
}

module.exports = { makeTally, chromiumArgs, watchConsole, sleep, sceneOf, stored, targetPoint, waitForNode,
                   frameTimes };
