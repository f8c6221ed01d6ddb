// For a site that no longer has the game: served as sw.js in the game's folder in place of the
// game's own worker, it takes over at the next visit of each returning player, drops every cache
// the game kept for that folder, unregisters itself and reloads the player's tabs, which then get
// whatever the site serves there now. Keep it there for as long as players may come back (a
// worker that is never replaced keeps serving the game it kept).
self.addEventListener("install", () => self.skipWaiting());

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    const scope = self.registration.scope;
    for (const name of await caches.keys()) {
      if (name.startsWith("plokplok " + scope + " ")) await caches.delete(name);
    }
    await self.registration.unregister();
    for (const client of await self.clients.matchAll({type: "window"})) client.navigate(client.url);
  })());
});
