// The page's service worker: keeps the page and everything it starts from (script, wasm, data,
// icons) under this build's version, so that after one visit the game starts with the network
// off. The build stamps its version and the list of kept files in (host/web/StampWorker.cmake).
//
// A new build is a new worker: it keeps its files in a cache of its own, all of them or none
// (the install fails whole), and takes over only when no page of the old build is loading or
// running — at the next visit, or when a page that has not started yet asks it to — so a page is
// never served a mix of old and new files. Everything else (promotion answers, the privacy page,
// play scripts) goes to the network and is never kept.
"use strict";

const BUILD = "@BUILD_VERSION@";
const KEPT = [@KEPT_FILES@];
const PREFIX = "tamberlune-";
const CACHE = PREFIX + BUILD;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    // "reload": past the browser's own HTTP cache, straight from the server.
    cache.addAll(KEPT.map((name) => new Request(name, { cache: "reload" })))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith(PREFIX) && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// A page that found this worker waiting before its game started asks it to take over.
self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

// The kept file a request asks for, by its path below the worker's folder; null for others.
function keptName(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || "index.html";
  return KEPT.includes(name) ? name : null;
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const name = keptName(new URL(request.url));
  if (!name) return;
  // The page with any address parameters is the same page.
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(name))
    .then((kept) => kept || fetch(request)));
});
