// The page's offline start: once the first frame is drawn, the service worker (sw.js) is
// registered to keep this build for the next visit, the network or not. Joined to start.js,
// and like it, works without the game's script.

Object.assign(plokStart, {
  keepForOffline() {
    if (!("serviceWorker" in navigator) || !location.protocol.startsWith("http")) return;
    // A page that cannot, works online.
    this.seedWorker().catch(() => {}).finally(() => navigator.serviceWorker.register("sw.js").catch(() => {}));
  },

  // Hands the worker about to be installed what this page loaded from its folder (itself
  // included), taken from the browser's cache without the network: WebKit's worker does not
  // share the page's cache, and would download the whole game again. The worker keeps a build's
  // file only where its bytes match its digest.
  async seedWorker() {
    if (navigator.serviceWorker.controller || !window.caches) return;
    const folder = new URL("./", location.href).href;
    const loaded = [location.href.split("#")[0], ...performance.getEntriesByType("resource").map((e) => e.name)]
      .filter((url) => url.startsWith(folder) && !url.includes("?"));
    const seed = await caches.open("plokplok " + folder + " seed");
    await Promise.all(loaded.map(async (url) => {
      const answer = await fetch(url, {cache: "force-cache"}).catch(() => null);
      if (answer && answer.status === 200) await seed.put(url, answer);
    }));
  },
});
