// Keeps the whole site for use without a network: every file of the site is
// taken into a cache named after the site's version when this worker is
// installed, and every request of the site is answered from it. A new
// version of the site brings a new worker (this file changes with it), which
// takes the new files and drops the caches of older versions.
'use strict';

const VERSION = '@SITE_VERSION@';
const FILES = [@SITE_FILES@];
const CACHE = 'merok-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('merok-') && n !== CACHE)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page is one file whatever program its address names.
    const kept = request.mode === 'navigate' ? await cache.match('index.html')
                                             : await cache.match(request, { ignoreSearch: true });
    return kept || fetch(request);
  })());
});
