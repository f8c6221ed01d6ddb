// The page's start, before the game's own script and without it: the page's language and notes,
// what the field's place says until the first frame, and why the game cannot start or stopped.
// It works whatever became of the game's script and wasm (missing, blocked, stalled, broken).

// The page speaks the first of the player's languages (the browser's list) that it has: Japanese
// or English; English where neither is listed. Its texts are written in English, in the page and
// in the code; plokJapanese (made from po/page/ja.po) holds their Japanese.
function plokLanguageOf(languages) {
  for (const tag of languages) {
    const primary = String(tag).toLowerCase().split("-")[0];
    if (primary === "ja" || primary === "en") return primary;
  }
  return "en";
}
const plokLanguage = plokLanguageOf(navigator.languages || [navigator.language || "en"]);
document.documentElement.lang = plokLanguage;
// The web app manifest in that language too: what an installed game's entry says of it.
if (plokLanguage === "ja") {
  const manifest = document.querySelector("link[rel=manifest]");
  if (manifest) manifest.setAttribute("href", "manifest.ja.webmanifest");
}

// A text of the page in its language, each "%s" filled with the next argument.
function Tr(text, ...args) {
  const said = (plokLanguage === "ja" && plokJapanese[text]) || text;
  let next = 0;
  return said.replace(/%s/g, (slot) => (next < args.length ? String(args[next++]) : slot));
}

// The notes under the field and the loading message, written in English in the page, put in the
// page's language: each paragraph's text is its English, with "%s" where its one link stands.
for (const paragraph of document.querySelectorAll("#notes p, #loading")) {
  const link = paragraph.querySelector("a");
  const english = [...paragraph.childNodes].filter((node) => node.nodeName !== "NOSCRIPT")
    .map((node) => (node === link ? "%s" : node.textContent)).join("").replace(/\s+/g, " ").trim();
  const [before, after] = Tr(english).split("%s");
  if (link) link.textContent = Tr(link.textContent.replace(/\s+/g, " ").trim());
  paragraph.replaceChildren(...(link ? [before, link, after || ""] : [before]));
}

const plokStart = {
  shown: false,       // the first frame is on screen
  failed: false,
  timedOut: false,    // the failure shown is the start's time running out
  wasmRefused: false,
  stopHooks: [],      // what a failure stops (the game's sound)
  script: document.currentScript ? document.currentScript.src : "",

  // The game's own scripts: this one and the game's (named after this one in the page), the only
  // ones whose errors stop the game once it runs.
  scripts() {
    const game = document.querySelector('script[src*="plokplok."]');
    return [this.script, game ? game.src : ""].filter(Boolean);
  },

  // The first frame is drawn: the field takes its place, and the service worker may keep the
  // build for the next visit (offline.js; asked for now, so that fetching the files does not
  // hold up the first frame).
  showField(canvas, layout) {
    this.shown = true;
    if (this.timedOut) {  // late, but here: the game plays after all
      this.failed = this.timedOut = false;
      document.getElementById("failure").hidden = true;
    }
    if (this.failed) return;
    document.getElementById("loading").hidden = true;
    canvas.hidden = false;
    layout();
    this.keepForOffline();
  },

  // Puts a one-line message where the field would be, in place of the field, and stops the
  // game's sound; the rest of the page stays as it is. Only the first reason is shown: what
  // follows from it says less. A browser that will not run the WebAssembly (Safari before 16
  // under the page's security policy, or none at all) is told which versions can. A build that
  // could not start tells the service worker, which can go back to the build it kept before.
  fail(reason, timedOut = false) {
    if (this.failed) return;
    this.failed = true;
    this.timedOut = timedOut;
    let text = String(reason && reason.message ? reason.message : reason).replace(/\s+/g, " ").trim();
    const refused = this.wasmRefused || typeof WebAssembly !== "object" ||
      /wasm-eval|unsafe-eval|Content.Security.Policy|Refused to (compile|create)/i.test(text);
    if (refused)
      text = "plokplok: " + Tr("this browser will not run the game (WebAssembly refused); it needs Chrome or " +
                               "Edge 97, Firefox 102, Safari 16 or newer");
    else if (!text.startsWith("plokplok: "))
      text = "plokplok: " + Tr("the game could not go on: %s", text.length > 160 ? text.slice(0, 160) + "…" : text);
    const failure = document.getElementById("failure");
    failure.textContent = text;
    failure.hidden = false;
    document.getElementById("loading").hidden = true;
    document.getElementById("frmPlokPlok").hidden = true;
    for (const stop of this.stopHooks) stop();
    const worker = navigator.serviceWorker && navigator.serviceWorker.controller;
    const game = this.scripts()[1];
    if (worker && !this.shown && !timedOut && !refused && game) worker.postMessage({plokFailed: game});
  },

  // Whether an error comes from the game's own scripts (its stack or its file names one).
  ours(error, file) {
    const where = String(file || "") + " " + String(error && error.stack || "");
    return this.scripts().some((script) => where.includes(script));
  },
};

// Until the first frame every error is taken to stop the start; after it, only the game's own:
// another script of the page (an extension's, a site's) that throws is left to the browser.
addEventListener("error", (e) => {
  if (!(e instanceof ErrorEvent)) return;
  if (!plokStart.shown || plokStart.ours(e.error, e.filename)) plokStart.fail(e.error || e.message);
});
addEventListener("unhandledrejection", (e) => {
  if (!plokStart.shown || plokStart.ours(e.reason)) plokStart.fail(e.reason);
});
document.addEventListener("securitypolicyviolation", (e) => {
  if (/eval/.test(e.blockedURI)) plokStart.wasmRefused = true;
});

// A start that has not drawn its first frame 20 s after the page was asked for says so (a file
// that stalls, a script that never came). Timed by the page's clock, looked at every second.
(function watchTheStart() {
  if (plokStart.shown || plokStart.failed) return;
  if (performance.now() >= 20000)
    plokStart.fail("plokplok: " + Tr("the game did not start within 20 seconds (a file it needs did not come); " +
                                     "reload the page to try again"), true);
  else
    setTimeout(watchTheStart, 1000);
})();
