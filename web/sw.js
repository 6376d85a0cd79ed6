// The page's service worker: on the first visit it keeps the page, the code
// and the player's art set, so the game starts and plays with the network
// gone. Each version has a cache of its own, filled whole before it serves
// (the page and every file it names come from one version, never a mix);
// once a new version's cache is complete the old ones are dropped.
"use strict";
const ASSETS = /*@ASSETS@*/ {};  // plain name -> content-hashed name of this version
const VERSION = "@VERSION@";
const CACHE = "tintara-" + VERSION;
const named = (names) => names.map((n) => ASSETS[n] || n);
const PAGE = ["./", "tintara.webmanifest", "icon.svg", "icon-32.png", "icon-192.png", "icon-512.png"];
const CODE = named(["tintara.js", "tintara.wasm", "tintara-common.js", "tintara-common.data"]);
const SETS = { hd: named(["tintara-hd.js", "tintara-hd.data"]), sd: named(["tintara-sd.js", "tintara-sd.data"]) };

// Fetched past the browser's HTTP cache, so a version never keeps another's file.
const fresh = (urls) => urls.map((u) => new Request(u, { cache: "no-cache" }));

// The art sets an older version kept: the player's, kept again.
async function keptSets() {
  const sets = new Set();
  for (const key of await caches.keys()) {
    if (!key.startsWith("tintara-") || key === CACHE) continue;
    for (const request of await (await caches.open(key)).keys()) {
      const m = /\/tintara-(hd|sd)\.[^/]*$/.exec(new URL(request.url).pathname);
      if (m) sets.add(m[1]);
    }
  }
  return [...sets];
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const sets = (await keptSets()).flatMap((s) => SETS[s] || []);
    await cache.addAll(fresh([...PAGE, ...CODE, ...sets]));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) if (key.startsWith("tintara-") && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

// The page tells which art sets it draws: they are kept from then on.
self.addEventListener("message", (event) => {
  const sets = Array.isArray(event.data?.sets) ? event.data.sets.filter((s) => s in SETS) : [];
  if (!sets.length) return;
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const missing = [];
    for (const url of sets.flatMap((s) => SETS[s])) if (!(await cache.match(url))) missing.push(url);
    if (missing.length) await cache.addAll(fresh(missing));
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page of this version, whatever its query (?size=...).
    if (request.mode === "navigate") return (await cache.match("./")) || fetch(request);
    const kept = await cache.match(request, { ignoreSearch: true });
    if (kept) return kept;
    const answer = await fetch(request);
    // A file of this version fetched now (an art set) is kept with it.
    const ours = Object.values(ASSETS).some((n) => url.pathname.endsWith("/" + n));
    if (answer.ok && ours) await cache.put(request, answer.clone());
    return answer;
  })());
});
