// The site's service worker: it keeps the page, the program and its icons
// for playing offline, and gives every response the two cross-origin
// isolation headers, so that the game also runs from a server that does not
// send them (from the second load on: a page's first load comes before its
// worker). The network answers first while there is one, so that a new
// build is what the player gets; the kept copy answers when it fails.
"use strict";

const CACHE = "boxing-site";
const SITE = ["./", "index.html", "page.js", "boxing.js", "boxing.wasm", "boxing.worker.js",
  "manifest.webmanifest", "icon-32.png", "icon-256.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SITE))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

function isolated(response) {
  if (!response || response.status === 0 || response.type === "opaque") {
    return response;
  }
  const headers = new Headers(response.headers);
  headers.set("Cross-Origin-Opener-Policy", "same-origin");
  headers.set("Cross-Origin-Embedder-Policy", "require-corp");
  headers.set("Cross-Origin-Resource-Policy", "same-origin");
  return new Response(response.body, { status: response.status,
    statusText: response.statusText, headers });
}

async function answer(request) {
  const cache = await caches.open(CACHE);
  try {
    const response = await fetch(request);
    if (response.ok && request.method === "GET") {
      await cache.put(request, response.clone());
    }
    return isolated(response);
  } catch (error) {
    const kept = await cache.match(request, { ignoreSearch: true });
    if (kept) {
      return isolated(kept);
    }
    throw error;
  }
}

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (url.origin === self.location.origin && event.request.method === "GET") {
    event.respondWith(answer(event.request));
  }
});
