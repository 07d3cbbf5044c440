// The page as a deployment serves it: under a host name that is no loopback address (Chromium
// maps the test's .test names to the loopback test server), with its own deployment.json.
//
//   node tests/web/deploy-test.js BASE_URL OUT_DIR
//
// BASE_URL/deployed/ must serve OUT_DIR/deployed: the build without a deployment.json, which this
// test writes there. Opens the page the way a shared link naming another server would, first
// without settings, then with them. Checks that the page refuses promo-server, privacy-url and
// script in its address; that without settings it asks no server, its privacy notice shows no
// link and no privacy page opens; that settings which are no web addresses are refused; that
// with good ones it asks their promotion server and opens their privacy page; and that its
// content policy refuses a connection to an address outside it. Prints a closing
// "deploy: N passed, N failed" line; the page's console goes to OUT_DIR/deploy-console.log.
"use strict";
const fs = require("fs");
const path = require("path");
const { launch } = require("./browsers");
const { watchConsole, tap, checkNoPageErrors } = require("./browser-test.js");

const [base, outDir] = process.argv.slice(2);
const port = new URL(base).port;
const at = (host, rest) => `http://${host}.test:${port}${rest}`;
const settingsFile = path.join(outDir, "deployed", "deployment.json");
// The test server answers under /answer/ (a 404 here), readable from any origin.
const deployment = { promo: at("promo", "/answer/promo"), privacy: at("site", "/privacy.html") };
const elsewhere = { promo: at("elsewhere", "/answer/promo"), privacy: at("elsewhere", "/p.html") };
const sharedLink = at("game", "/deployed/index.html") +
  `?promo-server=${encodeURIComponent(elsewhere.promo)}` +
  `&privacy-url=${encodeURIComponent(elsewhere.privacy)}&script=play/level1.play&seed=3`;

const tally = require("./tally")();
const check = tally.check;

const hostOf = (url) => new URL(url).hostname;
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Opens the shared link in a fresh profile, comes to the main menu and taps where the privacy
// notice's link stands (a notice without a privacy page shows no link, and the tap does
// nothing). Returns the console, every request the page made, the tab it opened, and whether
// the link was shown.
async function openSharedLink(browser, log) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const con = watchConsole(page, log);
  const requests = [];
  page.on("request", (r) => requests.push(r));
  const tabs = [];
  context.on("targetcreated", (t) => tabs.push(t.url()));
  await page.goto(sharedLink, { waitUntil: "load", timeout: 60000 });
  await con.waitFor(/scene MainMenu$/, 60000);
  const visible = (target) => page.evaluate((t) => Module.ccall("tamberlune_node_visible",
    "number", ["string"], [t]), target);
  await page.waitForFunction(() => Module.ccall("tamberlune_node_visible", "number", ["string"],
    ["modal/btnOk"]), { timeout: 20000 });
  await pause(1500);  // the notice slides in
  const linkShown = !!(await visible("modal/link"));
  await tap(page, "modal/link");
  await pause(2500);
  return { context, page, con, requests, linkShown,
    tabs: tabs.filter((u) => u && u !== "about:blank") };
}

// A console line of the page's own, refusing the address's test-only parameters.
const refusedLine = /^page: refused promo-server, privacy-url, script in the address/;

async function withoutSettings(browser, log) {
  fs.rmSync(settingsFile, { force: true });
  const { context, con, requests, tabs, linkShown } = await openSharedLink(browser, log);
  const hosts = [...new Set(requests.map((r) => hostOf(r.url())))];
  check("without a privacy page the notice shows no link", !linkShown);
  check("a page on a host name refuses the address's promo-server, privacy-url and script",
    con.lines.some((l) => refusedLine.test(l)) && !con.lines.some((l) => /^play: /.test(l)),
    con.lines.filter((l) => /^(page|play): /.test(l) && !/scene/.test(l)).join(" | "));
  check("without deployment.json it asks no server and opens no privacy page",
    hosts.join() === "game.test" && tabs.length === 0,
    `hosts asked: ${hosts.join(", ")}; tabs opened: ${tabs.join(", ") || "none"}`);
  await context.close();
}

// Settings the game refuses, as it refuses them on the desktop: one console line each.
async function refusedSettings(browser, log) {
  fs.writeFileSync(settingsFile, JSON.stringify({
    "promo-server": at("promo", "/x").replace("http:", "ftp:"),
    "privacy-url": "javascript:alert(1)",
  }));
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const con = watchConsole(page, log);
  await page.goto(at("game", "/deployed/index.html"), { waitUntil: "load", timeout: 60000 });
  await con.waitFor(/scene Policy$/, 60000);
  const refused = con.lines.filter((l) => /^page: refused the .* from deployment\.json: /.test(l));
  check("deployment.json's addresses are checked as the desktop checks its options",
    refused.length === 2 && /promotion server 'ftp:/.test(refused[0]) &&
      /privacy page 'javascript:/.test(refused[1]), refused.join(" | ") || "no refusal");
  await context.close();
}

async function withSettings(browser, log) {
  fs.writeFileSync(settingsFile, JSON.stringify({
    "promo-server": deployment.promo, "privacy-url": deployment.privacy,
  }));
  const { context, page, con, requests, tabs, linkShown } = await openSharedLink(browser, log);
  check("with a privacy page the notice shows its link", linkShown);
  const answered = (prefix) => requests.filter((r) => r.url().startsWith(prefix) && r.response());
  for (let i = 0; i < 50 && !answered(deployment.promo).length; i++) await pause(200);
  const strays = requests.filter((r) => hostOf(r.url()) === "elsewhere.test");
  check("with deployment.json it asks that promotion server and opens that privacy page",
    answered(deployment.promo).length > 0 && strays.length === 0 &&
      tabs.length === 1 && tabs[0] === deployment.privacy,
    `${answered(deployment.promo).length} answers from the promotion server, ` +
      `${strays.length} requests elsewhere; tabs opened: ${tabs.join(", ") || "none"}`);

  // The content policy, from inside the page: the promotion server is reachable, nothing else.
  const probe = (url) => page.evaluate((u) => fetch(u).then(() => "fetched", () => "refused"), url);
  const toServer = await probe(deployment.promo + "/probe");
  const toElsewhere = await probe(at("elsewhere", "/answer/status/200"));
  const refusal = await con.waitFor(new RegExp("'http://elsewhere\\.test:\\d+/answer/status/200' " +
    "(because it )?violates the following Content Security Policy directive: \"connect-src "), 5000)
    .catch(() => "");
  check("the content policy refuses a connection outside it (the page's console says so)",
    toServer === "fetched" && toElsewhere === "refused" && refusal !== "",
    `the promotion server: ${toServer}; elsewhere: ${toElsewhere}; ` +
      `console: ${refusal || "nothing"}`);
  await context.close();
}

async function main() {
  // Every .test name is the loopback test server, reached directly (never through a proxy).
  const chromium = await launch("chromium",
    { args: ["--host-resolver-rules=MAP *.test 127.0.0.1"], direct: ["*.test"] });
  const browser = chromium.browser;
  const log = [];
  try {
    for (const run of [withoutSettings, refusedSettings, withSettings]) {
      try {
        await run(browser, log);
      } catch (e) {
        check(run.name, false, e.message);
      }
    }
  } finally {
    await chromium.close();
    fs.writeFileSync(path.join(outDir, "deploy-console.log"), log.join("\n") + "\n");
  }
  checkNoPageErrors(check);
  console.log(`deploy: ${tally.passed} passed, ${tally.failed} failed`);
  process.exit(tally.failed ? 1 : 0);
}

main().catch((e) => {
  console.log("FAIL the deployment test stopped: " + (e && e.stack ? e.stack : e));
  console.log(`deploy: ${tally.passed} passed, ${tally.failed + 1} failed`);
  process.exit(1);
});
