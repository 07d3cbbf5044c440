// Starts the browsers the web tests drive through puppeteer-core: Debian's Chromium (over its
// DevTools protocol, headless) and Debian's Firefox ESR (over WebDriver BiDi, in a window on a
// private virtual display: headless Firefox finds no GL driver, so the page would never take its
// WebGL path there). Each gets a throw-away profile, sound allowed to start without a gesture,
// a window that is not the game's 3:2, so taps go through the exact-fit stretch, and a proxy on a
// dead loopback port for every address but loopback ones, so a browser's own background requests
// (updates, experiments, safe browsing) never leave the machine.
//
//   const { launch } = require("./browsers");
//   const run = await launch("chromium" | "firefox", { viewport, protocolTimeout, direct, args });
//   ... run.browser ...
//   await run.close();
//
// `direct` lists host patterns ("*.test") reached without the dead proxy (what a test maps to its
// loopback server itself); `args` are more command-line switches. CHROMIUM and FIREFOX name other
// executables.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawn } = require("child_process");
const puppeteer = require("puppeteer-core");

const defaultViewport = { width: 1100, height: 620 };
// Nothing listens there; loopback addresses are never sent to a proxy.
const deadProxy = { host: "127.0.0.1", port: 9 };

async function chromiumOptions(viewport, direct, extra) {
  const args = [
    "--headless=new", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
    "--autoplay-policy=no-user-gesture-required", `--window-size=${viewport.width},${viewport.height}`,
    "--disable-gpu-sandbox", "--no-first-run", "--no-default-browser-check",
    `--proxy-server=${deadProxy.host}:${deadProxy.port}`,
    ...(direct.length ? [`--proxy-bypass-list=${direct.join(";")}`] : []),
    ...extra,
  ];
  // Chromium's sandbox refuses to start as root; anywhere else it stays on.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return { headless: true, executablePath: process.env.CHROMIUM || "/usr/bin/chromium", args };
}

// A virtual display of our own (Xvfb picks a free number and writes it to fd 3); never the
// desktop's, so a developer's screen gets no window.
function startDisplay(viewport) {
  return new Promise((resolve, reject) => {
    const screen = `${viewport.width + 200}x${viewport.height + 200}x24`;
    const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"],
      { stdio: ["ignore", "ignore", "pipe", "pipe"] });
    let said = "";
    let errors = "";
    xvfb.stderr.on("data", (d) => { errors += d; });
    xvfb.stdio[3].on("data", (d) => {
      said += d;
      if (/\n/.test(said)) resolve({ display: `:${said.trim()}`, stop });
    });
    const exited = new Promise((done) => xvfb.on("exit", done));
    // Nor outlives a test that stops early.
    const orphaned = () => xvfb.kill();
    process.on("exit", orphaned);
    exited.then(() => process.off("exit", orphaned));
    // Waited for, so it is not left to a parent that never reaps it.
    const stop = () => {
      xvfb.kill();
      return exited;
    };
    xvfb.on("error", (e) => reject(new Error(`cannot start Xvfb: ${e.message}`)));
    exited.then((code) => reject(new Error(`Xvfb exited (${code}): ${errors.trim()}`)));
  });
}

// The environment with DISPLAY naming that display and no Wayland one to prefer over it.
function windowOn(display) {
  const env = { ...process.env, DISPLAY: display };
  delete env.WAYLAND_DISPLAY;
  return env;
}

async function firefoxOptions(viewport, direct, extra) {
  const screen = await startDisplay(viewport);
  return {
    headless: false,
    env: windowOn(screen.display),
    stop: screen.stop,
    product: "firefox",
    protocol: "webDriverBiDi",
    executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr",
    args: [`--width=${viewport.width}`, `--height=${viewport.height}`, ...extra],
    extraPrefsFirefox: {
      // Sound may start without a gesture, as Chromium's autoplay switch allows.
      "media.autoplay.default": 0,
      "media.autoplay.blocking_policy": 0,
      // No first-run pages, update checks or crash reporter dialogs in a test profile.
      "browser.shell.checkDefaultBrowser": false,
      "app.update.enabled": false,
      "browser.aboutwelcome.enabled": false,
      "network.proxy.type": 1,
      "network.proxy.share_proxy_settings": true,
      "network.proxy.http": deadProxy.host,
      "network.proxy.http_port": deadProxy.port,
      "network.proxy.ssl": deadProxy.host,
      "network.proxy.ssl_port": deadProxy.port,
      "network.proxy.no_proxies_on": direct.map((p) => p.replace(/^\*/, "")).join(", "),
      "network.trr.mode": 5,
      "network.dns.disablePrefetch": true,
      "network.predictor.enabled": false,
      "network.captive-portal-service.enabled": false,
      "network.connectivity-service.enabled": false,
      "messaging-system.rsexperimentloader.enabled": false,
    },
  };
}

const engines = { chromium: chromiumOptions, firefox: firefoxOptions };

async function launch(engine, { viewport = defaultViewport, protocolTimeout = 240000, direct = [],
  args = [] } = {}) {
  const options = engines[engine];
  if (!options) throw new Error(`no browser named ${engine} (${Object.keys(engines).join(", ")})`);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `tamberlune-${engine}-`));
  let stop = async () => {};
  const cleanUp = async () => {
    await stop();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  let browser;
  try {
    const { stop: stopDisplay, ...chosen } = await options(viewport, direct, args);
    if (stopDisplay) stop = stopDisplay;
    browser = await puppeteer.launch({
      ...chosen, userDataDir: profile, defaultViewport: viewport, protocolTimeout,
    });
  } catch (e) {
    await cleanUp();
    throw e;
  }
  return {
    engine,
    browser,
    async close() {
      try {
        await browser.close();
      } finally {
        await cleanUp();
      }
    },
  };
}

module.exports = { launch, defaultViewport };
