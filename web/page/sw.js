// Keeps the game playable offline after the first visit: every file of the page is cached at install, under a
// name that changes with the files' contents, and served from the cache first.
'use strict';
const VERSION = '__ROLVAND_VERSION__';
const FILES = __ROLVAND_FILES__;
const CACHE = 'rolvand-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('rolvand-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    // A visit with a query (?level=3) is the same page.
    const hit = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    if (hit) return hit;
    const response = await fetch(request);
    if (response.ok && request.mode === 'navigate') cache.put('./', response.clone());
    return response;
  }));
});
