// The page's files kept in the browser, so that mme starts with no network: the worker of
// one build keeps that build's files in a cache named by their hash, and answers the page
// from it. A new build comes with a new worker (its hash differs); the browser installs it
// beside the running page, it keeps the new files, takes over and drops the old cache, and
// the page's next start is the new build.
const BUILD = { version: 'unstamped', files: [] };  // written by the build: web/tools/stamp_worker.mjs
const PREFIX = 'mme-page-';
const CACHE = PREFIX + BUILD.version;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Asked of the server, not taken from an older copy in the browser's HTTP cache.
    await cache.addAll(BUILD.files.map((file) => new Request(file, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The page itself (with any query: ?try=, ?mono) is index.html; a file the build did not
// make comes from the network, and so does everything once a newer worker has dropped this
// one's cache (looked into by name: opening it would make it again).
async function answer(request) {
  const navigation = request.mode === 'navigate';
  const kept = await caches.match(navigation ? 'index.html' : request, { cacheName: CACHE, ignoreSearch: navigation });
  return kept || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(answer(request));
});
