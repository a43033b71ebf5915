// The site's service worker. It keeps one whole build of the site, every
// file checked against the digest the build gave it, and answers the site's
// files from that copy: the page, the program and its WebAssembly module
// always come from the same build, and the game starts without the network.
// A new build is taken in the background once all of its files have come as
// built (a server half way through a deploy is tried again at a later load);
// it plays from the next load on. Every answer carries the two cross-origin
// isolation headers, so that the game also runs from a server that does not
// send them (from the second load on: a page's first load comes before its
// worker).
"use strict";

const BUILD = "@BUILD@";
const FILES = @FILES@;
const CACHE = "boxing-" + BUILD;
// When a kept build was taken, in its own cache.
const INSTALLED = "installed-at";

// A site file's name for a request, or null: the scope itself is index.html,
// and a query (a test's) names the same file.
function siteFile(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) {
    return null;
  }
  const name = url.pathname.slice(scope.pathname.length) || "index.html";
  return Object.hasOwn(FILES, name) ? name : null;
}

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

// Every file of this build, from the server as it is now; any that is
// missing, answered otherwise than with 200, or of another build fails the
// whole install, and the build the player has stays.
async function keepBuild() {
  const cache = await caches.open(CACHE);
  for (const [name, expected] of Object.entries(FILES)) {
    const response = await fetch(new Request(name, { cache: "no-cache" }));
    if (response.status !== 200) {
      throw new Error(`${name}: the server answered ${response.status}`);
    }
    const bytes = await response.arrayBuffer();
    if ((await sha256(bytes)) !== expected) {
      throw new Error(`${name}: the server has another build's file`);
    }
    // The body as it came, unpacked: the server's length and encoding are
    // not its own any more.
    const type = response.headers.get("Content-Type") || "application/octet-stream";
    await cache.put(name, new Response(bytes, { headers: { "Content-Type": type } }));
  }
  await cache.put(INSTALLED, new Response(String(Date.now())));
}

self.addEventListener("install", (event) => {
  event.waitUntil(keepBuild().then(() => self.skipWaiting()));
});

// The worker takes no pages already open (no clients.claim): a page's
// program threads wait on its workers, which would have to answer, and the
// next load is the worker's anyway. The build it replaces is kept for a page
// of that build still loading; older ones go.
self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    const others = [];
    for (const name of await caches.keys()) {
      if (name.startsWith("boxing-") && name !== CACHE) {
        const installed = await (await caches.open(name)).match(INSTALLED);
        others.push([installed ? Number(await installed.text()) : 0, name]);
      }
    }
    others.sort((a, b) => b[0] - a[0]);
    for (const [, name] of others.slice(1)) {
      await caches.delete(name);
    }
  })());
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

// The kept copy first: this build's, or for a page of the build before that
// is still loading, its own file (every build's program has names of its
// own). The network only for what no copy has (a cache the browser has
// cleared, or a file outside the site).
async function answer(request, name) {
  const kept = name ? await caches.open(CACHE).then((cache) => cache.match(name)) :
    await caches.match(request, { ignoreSearch: true });
  return isolated(kept || await fetch(request));
}

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (url.origin === self.location.origin && event.request.method === "GET") {
    event.respondWith(answer(event.request, siteFile(url)));
  }
});
