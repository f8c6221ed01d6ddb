#!/usr/bin/python3
"""The browser build end to end: the page from build-web/site/ in a browser engine (Chromium,
Firefox or WebKit), played with real presses through the engine's automation protocol, read back
from screenshots.

Usage: web_test.py BUILD_WEB_DIR RESOURCE_DIR ENGINE [unittest arguments]
"""
import atexit
import base64
import gc
import gzip
import hashlib
import io
import json
import math
import pathlib
import re
import shutil
import struct
import sys
import tempfile
import time
import unittest
import warnings

from PIL import Image

from browser import ENGINES, FRAME_PROBE, PageServer, SoundServer, shared_browser, wait_until

BUILD = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path("build-web")
SITE = BUILD / "site"
OTHER_SITE = BUILD / "site-other"  # another build of the game, its wasm incompatible with SITE's
RETIRE_WORKER = pathlib.Path(__file__).resolve().parents[2] / "packaging" / "web" / "retire-sw.js"
IPA_FONT = pathlib.Path("/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf")
RESOURCES = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else pathlib.Path("resources")
ENGINE = sys.argv[3] if len(sys.argv) > 3 else "chromium"
FACE = "Plok Gothic"
BUTTON_FACE = (240, 240, 240)
WHITE = (255, 255, 255)
RED = (255, 0, 0)
SCORE_BOX = (0, 0, 240, 22)  # where the score line is drawn, with room for long numbers
# The notes under the field in each language the page speaks: the first, the link's text, and
# how the second begins.
NOTES = {
    "ja": ("タッチでも、マウスの左・中・右のどのボタンでも撃てます。", "IPAフォントライセンス",
           "キャラは、IPA Pゴシックのサブセット Plok Gothic（IPAフォントライセンス で配布）で描いています。"),
    "en": ("Every touch shoots, and every mouse button: left, middle and right alike.", "IPA Font License",
           "The figures are drawn in Plok Gothic, a subset of IPAPGothic under the IPA Font License. "),
}

# Records what every buffer source that starts holds, before the page's own scripts run; and when
# it starts: in the task of the last press (before any timer after it), and how long after it.
# It never reads the context's outputLatency or baseLatency: in Firefox with PulseAudio, that read
# while a sound plays can deadlock the page's process with the audio process for good.
SOUND_PROBE = """
window.plokStarts = [];
addEventListener("mousedown", (e) => {
  window.plokPress = performance.now();
  window.plokInPressTask = true;
  setTimeout(() => { window.plokInPressTask = false; }, 0);
}, true);
window.AudioContext = class extends AudioContext {
  constructor(...args) {
    super(...args);
    this.addEventListener("statechange", () => {
      if (this.state === "running" && window.plokRunningAfterPressMs === undefined)
        window.plokRunningAfterPressMs = performance.now() - window.plokPress;
    });
  }
};
window.plokResumes = {asked: 0, settled: 0};
const resume = AudioContext.prototype.resume;
AudioContext.prototype.resume = function (...args) {
  window.plokResumes.asked += 1;
  return resume.apply(this, args).finally(() => { window.plokResumes.settled += 1; });
};
const start = AudioBufferSourceNode.prototype.start;
AudioBufferSourceNode.prototype.start = function (...args) {
  const samples = this.buffer.getChannelData(0);
  window.plokStarts.push({rate: this.buffer.sampleRate, length: this.buffer.length,
                          head: Array.from(samples.subarray(0, 256)),
                          inPressTask: window.plokInPressTask === true,
                          afterPressMs: performance.now() - window.plokPress,
                          state: this.context.state});
  return start.apply(this, args);
};
"""

# Keeps every script error, unhandled rejection and console error of the page (a file that fails
# to load is not one: the font-missing scenario has one).
ERROR_PROBE = """
window.plokErrors = [];
addEventListener("error", (e) => { if (e instanceof ErrorEvent) window.plokErrors.push("error: " + e.message); });
addEventListener("unhandledrejection", (e) => window.plokErrors.push("unhandled rejection: " + e.reason));
const consoleError = console.error;
console.error = function (...args) {
  window.plokErrors.push("console: " + args.join(" "));
  return consoleError.apply(this, args);
};
"""


def reference_ink(browser, text, family, px=16):
    """The pixels a crisp run of white text lights, drawn with its top-left at (0, 0): the
    browser's own glyphs in family at px pixels, every pixel at least half covered counted."""
    return {tuple(p) for p in browser.evaluate(f"""(() => {{
      const font = '{px}px ' + {json.dumps(family)};
      const c = document.createElement('canvas').getContext('2d', {{willReadFrequently: true}});
      c.font = font;
      const m = c.measureText({json.dumps(text)});
      // The engine's own font box, also where a scenario has hidden it from the page.
      const box = window.plokFontBox || {{ascent: (m) => m.fontBoundingBoxAscent, descent: (m) => m.fontBoundingBoxDescent}};
      const ascent = Math.ceil(box.ascent(m));
      const w = Math.ceil(m.width) + 2, h = ascent + Math.ceil(box.descent(m));
      c.canvas.width = w; c.canvas.height = h;
      c.font = font;
      c.fillStyle = '#fff';  // the coverage of smoothed glyphs depends on their colour
      c.fillText({json.dumps(text)}, 0, ascent);
      const d = c.getImageData(0, 0, w, h).data, lit = [];
      for (let i = 3; i < d.length; i += 4) if (d[i] >= 128) lit.push([(i >> 2) % w, Math.floor((i >> 2) / w)]);
      return lit;
    }})()""")}


def reticle_is_green(row, col):
    """The green pixels of the reticle as the game's design gives them: a two-pixel square frame
    and a cross whose bars stop one pixel short of it."""
    inside = lambda v, a, b: a <= v <= b
    frame = ((inside(row, 1, 2) or inside(row, 29, 30)) and inside(col, 1, 30)) or \
        (inside(row, 3, 28) and (inside(col, 1, 2) or inside(col, 29, 30)))
    cross = (inside(row, 4, 27) and inside(col, 15, 16)) or (inside(row, 15, 16) and inside(col, 4, 27))
    return frame or cross


def wave_samples(name):
    """The first channel of a 16-bit PCM resource as the floats WebAudio holds."""
    data = (RESOURCES / name).read_bytes()
    at = data.index(b"data") + 8
    count = struct.unpack_from("<I", data, at - 4)[0] // 2
    return [s / 32768 for s in struct.unpack_from(f"<{count}h", data, at)]


def lit_pixels(field, box=(0, 0, 800, 600), skip=None):
    x0, y0, x1, y1 = box
    pixels = field.load()
    return [(x, y) for y in range(y0, y1) for x in range(x0, x1)
            if pixels[x, y] != (0, 0, 0) and not (skip and skip(x, y))]


def figures(field):
    """The figures on the field, as groups of lit pixels (8-pixel cells joined up to two cells
    apart): each group's topmost-left lit pixel and its brightest grey. The score line is left out."""
    pixels = field.load()
    cells = {}
    for y in range(0, 600):
        for x in range(0, 800):
            p = pixels[x, y]
            if p == (0, 0, 0) or (y < SCORE_BOX[3] and x < SCORE_BOX[2] and p == WHITE):
                continue
            cell = (x // 8, y // 8)
            top = cells.get(cell)
            if top is None or (y, x) < (top[1], top[0]):
                cells[cell] = (x, y, max(p))
            else:
                cells[cell] = (top[0], top[1], max(top[2], max(p)))
    groups, seen = [], set()
    for start in cells:
        if start in seen:
            continue
        seen.add(start)
        stack, members = [start], []
        while stack:
            cx, cy = stack.pop()
            members.append(cells[(cx, cy)])
            for dx in range(-2, 3):
                for dy in range(-2, 3):
                    n = (cx + dx, cy + dy)
                    if n in cells and n not in seen:
                        seen.add(n)
                        stack.append(n)
        top = min(members, key=lambda m: (m[1], m[0]))
        groups.append({"top": (top[0], top[1]), "grey": max(m[2] for m in members), "cells": len(members)})
    return groups


def copy_site(site):
    """A copy of a built site in a folder of its own, removed when the tests end."""
    folder = pathlib.Path(tempfile.mkdtemp(prefix="plokplok-site-"))
    atexit.register(shutil.rmtree, folder, True)
    shutil.copytree(site, folder, dirs_exist_ok=True)
    return folder


def named(folder, stem, ext):
    """The name a build's file has in folder: stem.<digest>.ext."""
    found = [p.name for p in folder.iterdir() if re.fullmatch(rf"{stem}\.[0-9a-f]{{16}}\.{ext}", p.name)]
    if len(found) != 1:
        raise AssertionError(f"{stem}.*.{ext} in {folder}: {found}")
    return found[0]


def worker_list(folder):
    """What the site's service worker keeps: its build's files (name -> SHA-256), and the others."""
    text = (folder / "sw.js").read_text()
    return dict(re.findall(r'^  \["([^"]+)", "([0-9a-f]{64})"\],$', text, re.M)), re.findall(r'^  "([^"]+)",$', text, re.M)


def republish(folder, name, data):
    """Gives the build in folder new bytes for one of its files, named, linked and listed as a build
    of them is: another build, whole. Answers the file's new name."""
    before = hashlib.sha256((folder / name).read_bytes()).hexdigest()
    digest = hashlib.sha256(data).hexdigest()
    stem, _, extension = name.split(".")
    renamed = f"{stem}.{digest[:16]}.{extension}"
    (folder / name).unlink()
    (folder / renamed).write_bytes(data)
    for text in [folder / "index.html", folder / "page.css", folder / "sw.js", *folder.glob("plokplok.*.js")]:
        said = text.read_text().replace(name, renamed).replace(before, digest)
        if text.name == "sw.js":  # the cache it keeps the build in
            said = re.sub(r'"build [0-9a-f]{16}"', f'"build {digest[16:32]}"', said)
        text.write_text(said)
    return renamed


def chromium_only(test):
    """A scenario that needs Chromium's DevTools (screen emulation, touch, service workers)."""
    return unittest.skipUnless(ENGINE == "chromium", "needs Chromium's DevTools")(test)


class Game:
    """The page served from the build, open in a browser of the engine under test: one of its own,
    or a context of its own in the browser the run shares (see browser.shared_browser)."""

    def __init__(self, missing=(), probes=(), screen=None, folder=SITE, sound=None, path="", prefs=None,
                 languages=None, server=None, scripts=True):
        """screen: (width, height, device pixel ratio, mobile) of the browser's screen, with touch
        on a mobile one (Chromium only); the field is then laid out for it, else 800 x 600 as on a
        desktop. folder: what the server serves; path: the page's path on it. sound: a
        SoundServer for the browser to play to. prefs: Firefox's preferences (user.js). languages:
        the player's languages in the browser's settings, most wanted first. server: how it
        misbehaves from the start (PageServer's settable modes). scripts: False for a browser that
        runs none (Chromium only); the page is then only parsed, not waited for."""
        engine = ENGINES[ENGINE]
        probes = [ERROR_PROBE, *probes]
        self.server = PageServer(folder, missing, probes=() if engine.preloads else probes)
        for mode, value in (server or {}).items():
            setattr(self.server, mode, value)
        self.path = path
        self.scripts = scripts
        try:
            options = {"prefs": prefs} if prefs else {}
            if languages:
                options["languages"] = languages
            # A page that needs no browser of its own (another environment, settings or languages)
            # gets a context of its own in the shared browser, where the run keeps one.
            shared = None if sound or options else shared_browser(ENGINE)
            if shared:
                options["shared"] = shared
            self.browser = engine(env=sound.env() if sound else None, **options)
            if screen:
                width, height, ratio, mobile = screen
                self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                                  deviceScaleFactor=ratio, mobile=mobile)
                if mobile:
                    self.browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
            if engine.preloads:
                for probe in probes:
                    self.browser.add_probe(probe)
            if not scripts:
                self.browser.call("Emulation.setScriptExecutionDisabled", value=True)
            self.load()
            rect = self.box()
            self.left, self.top = round(rect[0]), round(rect[1])
            self.scaled = screen is not None
            if not screen:
                self.assert_equal(rect[2:], [800, 600])
        except BaseException:
            self.close()
            raise

    def load(self, path=None):
        """Opens the page (at path, else the one the game was opened at), as a visit does, and
        waits for the new page (not the one before it) to have loaded."""
        if hasattr(self, "left"):
            self.browser.evaluate("window.plokLeft = true")
        self.browser.navigate(self.server.url + (self.path if path is None else path))
        # Loaded, with the harness's probes in place where scripts run; only parsed where a file the
        # page waits for may never come.
        ready = "document.readyState !== 'loading'" if self.server.stalling else \
            "document.readyState === 'complete'" + (" && !!window.plokErrors" if self.scripts else "")
        wait_until(lambda: self.browser.evaluate(ready + " && !window.plokLeft"), 20, "the page to load")

    def start_again(self, path=None):
        """A returning player's visit: the page loaded anew, its first frame within 5 s of the
        visit's start and then the score line; answers the build (the game's script) it runs."""
        start = time.monotonic()
        self.load(path)
        self.wait_for_first_frame()
        elapsed = time.monotonic() - start
        self.wait_for_line("Score: 0 Miss: 0")
        if elapsed >= 5:
            raise AssertionError(f"the first frame came {elapsed:.1f} s after the visit began")
        return self.build()

    def message(self):
        """The text in the field's place where the game could not start, else None."""
        return self.browser.evaluate(
            "(() => { const f = document.getElementById('failure'); return f.hidden ? null : f.textContent; })()")

    def caches(self):
        """The origin's caches: name -> the URLs each keeps."""
        return dict(self.browser.evaluate(
            "caches.keys().then(names => Promise.all(names.map(n => caches.open(n).then(c => c.keys())"
            ".then(keys => [n, keys.map(r => r.url)]))))", await_promise=True))

    def wait_until_kept(self, folder, path=""):
        """Waits until the service worker controls the page and keeps the whole build of the site
        in folder, served at path, and the files it keeps beside; answers the name of the cache
        that keeps the build."""
        files, others = worker_list(folder)
        url = self.server.url + path
        build = sorted([url + "index.html"] + [url + f for f in files])
        beside = {url + f for f in ["page.css", *others]}
        wait_until(lambda: self.browser.evaluate("navigator.serviceWorker.controller !== null"), 20,
                   "the service worker to take the page")
        def whole():
            kept = self.caches()
            name = next((n for n, urls in kept.items() if " build " in n and sorted(urls) == build), None)
            folder_cache = next((urls for n, urls in kept.items() if n.endswith(" files") and n.startswith(f"plokplok {url} ")), [])
            return name if name and beside <= set(folder_cache) else None
        return wait_until(whole, 20, "the service worker to keep the site's build and files")

    def wait_for_takeover(self, cache):
        """Waits until the worker that keeps its build in cache has taken over. The engines hand
        the page to a new worker only once the old one is idle, whatever skipWaiting asks
        (Chromium seen: at once, after 30 s, later), and each visit gives the old one requests to
        finish: the page is left while the new worker takes over, for longer each time it has not
        (on a busy machine the old worker's last requests take longer)."""
        self.browser.navigate("about:blank")
        pause = [1.0]
        def taken_over():
            self.load()
            if (self.worker_state() or {}).get("current") == cache:
                return True
            self.browser.navigate("about:blank")
            time.sleep(pause[0])
            pause[0] = min(2 * pause[0], 8.0)
            return False
        wait_until(taken_over, 80, "the new worker to take over", interval=0)

    def worker_state(self):
        """What the service worker remembers: its build's cache ("current"), the one before, the
        builds that failed."""
        return self.browser.evaluate(
            "caches.keys().then(names => names.find(n => n.endsWith(' files')))"
            ".then(n => n ? caches.open(n).then(c => c.match(new URL('plokplok-worker-state', location.href)))"
            " : null).then(r => r ? r.json() : null)", await_promise=True)

    def build(self):
        """The game's script the running page runs (its name is its contents')."""
        return self.browser.evaluate("document.querySelector('script[src*=\"plokplok.\"]').getAttribute('src')")

    def box(self):
        """The field's box on the page: left, top, width, height in CSS pixels (the message's, where
        the game could not start)."""
        return self.browser.evaluate(
            "(() => { const shown = ['frmPlokPlok', 'failure', 'loading'].map(id => document.getElementById(id))"
            ".find(e => !e.hidden); const r = shown.getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()")

    def canvas(self):
        """The field's canvas as it holds it, in device pixels, and its display scale."""
        url, scale = self.browser.evaluate(
            "[document.getElementById('frmPlokPlok').toDataURL('image/png'), Module.plok.scale]")
        return Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))).convert("RGB"), scale

    def field_from_canvas(self):
        """The field at one pixel per field pixel (nearest device pixels), to find figures on."""
        image, _ = self.canvas()
        return image.resize((800, 600), Image.NEAREST)

    def page_point(self, x, y):
        """The page point at the middle of field pixel (x, y)."""
        left, top, width, height = self.box()
        return left + (x + 0.5) * width / 800, top + (y + 0.5) * height / 600

    def scaled_line_shown(self, text):
        """Whether the canvas's score line is exactly text as the face draws it at the scale."""
        image, scale = self.canvas()
        px = math.ceil(16 * scale - 1e-9)
        ink = reference_ink(self.browser, text, f'"{FACE}"', px)
        pixels = image.load()
        box = (math.ceil(240 * scale), px + 4)
        return all((pixels[x, y] == WHITE) == ((x, y) in ink) for y in range(box[1]) for x in range(box[0]))

    @staticmethod
    def assert_equal(a, b):
        if a != b:
            raise AssertionError(f"{a} != {b}")

    def close(self):
        if hasattr(self, "browser"):
            self.browser.close()
        self.server.close()

    def field(self):
        return self.browser.screenshot((self.left, self.top, 800, 600))

    def press(self, x, y, button="left"):
        self.browser.press(self.left + x, self.top + y, button)

    def shows_line(self, field, ink, width=SCORE_BOX[2]):
        """Whether the score line on field, up to width, is exactly the run whose lit pixels are ink."""
        pixels = field.load()
        return all((pixels[x, y] == WHITE) == ((x, y) in ink) for y in range(SCORE_BOX[3]) for x in range(width)
                   if (x, y) in ink or pixels[x, y] == WHITE)

    def read_line(self, field, scores, misses):
        """The score line's (score, misses) among the candidates given; None when it is none of them."""
        for score in scores:
            prefix = reference_ink(self.browser, f"Score: {score}", f'"{FACE}"')
            if self.shows_line(field, prefix, max(x for x, _ in prefix) + 2):
                for miss in misses:
                    if self.shows_line(field, reference_ink(self.browser, f"Score: {score} Miss: {miss}", f'"{FACE}"')):
                        return score, miss
        return None

    def wait_for_line(self, text, timeout=10):
        ink = reference_ink(self.browser, text, f'"{FACE}"')
        return wait_until(lambda: (lambda f: f if self.shows_line(f, ink) else None)(self.field()), timeout,
                          f'the score line "{text}"', interval=0.05)

    def score_signature(self, field):
        return tuple(lit_pixels(field, SCORE_BOX, skip=lambda x, y: field.getpixel((x, y)) != WHITE))

    def wait_for_first_frame(self):
        # The field's place, final once the game has laid it out (a browser may first put it
        # between pixels).
        wait_until(lambda: self.browser.evaluate(
            "!!(window.Module && Module.plok && Module.plok.form && !Module.plok.form.hidden)"), 20, "the game's form")
        rect = self.box()
        self.left, self.top = round(rect[0]), round(rect[1])
        if self.scaled:
            def drawn():
                image, _ = self.canvas()
                w, h = image.size
                return image.getpixel((w // 2, h - 1)) != BUTTON_FACE and image.getpixel((0, h - 1)) == (0, 0, 0)
            return wait_until(drawn, 20, "the first frame", interval=0.01)
        return wait_until(lambda: (lambda f: f if f.getpixel((400, 599)) != BUTTON_FACE and
                                   f.getpixel((0, 599)) == (0, 0, 0) else None)(self.field()),
                          20, "the first frame", interval=0.01)

    def young_figure(self, max_grey=40, timeout=15):
        """A figure that has just begun to fade in, so it stays put for a good three seconds."""
        def find():
            found = [f for f in figures(self.field()) if f["grey"] <= max_grey and f["cells"] >= 20]
            return found[0] if found else None
        return wait_until(find, timeout, "a figure that has just appeared", interval=0.05)

    def empty_point(self):
        """A field point far from the one figure in play (a young one: it stays a while)."""
        figure = self.young_figure()["top"]
        return 700 if figure[0] < 400 else 100, 500 if figure[1] < 300 else 100

    def errors(self):
        return self.browser.evaluate("window.plokErrors")

    def loaded(self):
        """The URLs the page has loaded: itself and every resource, as the page's timing saw them."""
        return self.browser.evaluate("performance.getEntriesByType('navigation').concat("
                                     "performance.getEntriesByType('resource')).map(e => e.name)")


class WebGame(unittest.TestCase):
    def setUp(self):
        self.game = None

    def tearDown(self):
        if self.game:
            self.game.close()

    def open(self, **options):
        # A game a failed case left open (a subTest that failed before its own close) goes first.
        if self.game:
            self.game.close()
            self.game = None
        self.game = Game(**options)
        return self.game

    def open_with_sound_running(self):
        """The game playing to a sound server of its own, its sound running after a first press (a
        miss): the game, its context's state, and the empty point pressed."""
        sound = SoundServer()
        self.addCleanup(sound.close)
        game = self.open(probes=[SOUND_PROBE], sound=sound)
        game.wait_for_first_frame()
        state = lambda: game.browser.evaluate("Module.plok.audio.state")
        empty = game.empty_point()
        game.press(*empty)
        wait_until(lambda: state() == "running", 10, "the sound to run after the first press")
        return game, state, empty

    def test_first_frame_is_the_black_field_with_the_score_line_in_the_shipped_face(self):
        game = self.open(probes=[FRAME_PROBE])
        game.wait_for_first_frame()
        field = game.wait_for_line("Score: 0 Miss: 0")
        shipped = reference_ink(game.browser, "Score: 0 Miss: 0", f'"{FACE}"')
        for fallback in ("sans-serif", "serif", "monospace"):
            self.assertNotEqual(shipped, reference_ink(game.browser, "Score: 0 Miss: 0", fallback),
                                f"the shipped face draws the score line as {fallback} does: the test could not tell")
        self.assertEqual(game.browser.evaluate(
            f"[...document.fonts].filter(f => f.family.replace(/\"/g, '') === '{FACE}').map(f => f.status)"),
            ["loaded"])
        # Black wherever no figure or text is: the corners and the middle of the bottom edge.
        for point in ((799, 0), (0, 599), (799, 599), (400, 599)):
            self.assertEqual(field.getpixel(point), (0, 0, 0), point)
        self.assertEqual(game.browser.evaluate("document.title"), "うぉっぼん（[＋]ω・｀）ぶぉっぺ")
        # The page around it is black too, as the splash screen and the theme colour are.
        self.assertEqual(game.browser.evaluate("getComputedStyle(document.body).backgroundColor"), "rgb(0, 0, 0)")
        self.assertEqual(game.errors(), [])
        # A fresh browser profile: nothing cached, the sound service not yet started.
        startup = game.browser.evaluate("window.plokFirstFrame")
        print(f"start-up: {startup:.0f} ms from navigation to the first frame")
        self.assertLess(startup, 3000)

    @chromium_only
    def test_no_scroll_bars_from_800_by_600_up(self):
        game = self.open()
        game.wait_for_first_frame()
        for width, height in ((800, 600), (1024, 768), (1920, 1080)):
            game.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                              deviceScaleFactor=1, mobile=False)
            sizes = game.browser.evaluate(
                "[document.documentElement.scrollWidth, document.documentElement.scrollHeight,"
                " innerWidth, innerHeight, getComputedStyle(document.documentElement).overflow,"
                " document.getElementById('frmPlokPlok').getBoundingClientRect().top]")
            self.assertEqual(sizes[0:2], [width, height], f"{width} x {height}: the page scrolls")
            self.assertEqual(sizes[4], "hidden")
            self.assertGreaterEqual(sizes[5], 0, f"{width} x {height}: the field's top is cut off")

    @chromium_only
    def test_the_field_lies_on_whole_device_pixels_and_presses_land_on_the_pixel_under_them(self):
        game = self.open(screen=(1023, 767, 1, False))
        game.wait_for_first_frame()
        for width, height, ratio in ((1023, 767, 1), (1023, 767, 1.5), (1021, 765, 1.25), (1024, 768, 1)):
            with self.subTest(screen=f"{width} x {height} at {ratio}"):
                game.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                                  deviceScaleFactor=ratio, mobile=False)
                def whole():
                    left, top, _, _ = game.box()
                    return abs(left * ratio - round(left * ratio)) < 1e-3 and abs(top * ratio - round(top * ratio)) < 1e-3
                wait_until(whole, 5, "the field on whole device pixels")
        # A press in the last pixel row and column: the field's last pixel, far from every figure's
        # box, is a miss; a pixel off, it would be outside the field and nothing.
        game.browser.call("Emulation.setDeviceMetricsOverride", width=1023, height=767, deviceScaleFactor=1, mobile=False)
        wait_until(lambda: game.box()[2] == 800, 5, "the field at 800 x 600")
        left, top, _, _ = game.box()
        game.browser.press(left + 799.5, top + 599.5)
        wait_until(lambda: game.scaled_line_shown("Score: 0 Miss: 1"), 10, "the miss")

    def test_every_button_pressed_on_an_empty_point_is_one_miss(self):
        game = self.open()
        game.wait_for_first_frame()
        point = game.empty_point()
        for count, button in enumerate(game.browser.buttons, start=1):
            before = game.score_signature(game.field())
            game.press(*point, button)
            game.wait_for_line(f"Score: 0 Miss: {count}")
            self.assertNotEqual(before, game.score_signature(game.field()))
        # The side buttons did not take the page back or forward, nor did any press open a menu.
        self.assertTrue(game.browser.evaluate("location.href").startswith(game.server.url))
        self.assertEqual(game.errors(), [])

    def test_a_hit_scores_and_starts_the_hit_sound(self):
        sound = SoundServer()
        self.addCleanup(sound.close)
        game = self.open(probes=[SOUND_PROBE], sound=sound)
        game.wait_for_first_frame()
        x, y = game.young_figure()["top"]
        game.press(x + 10, y + 40)
        game.wait_for_line("Score: 1 Miss: 0")
        starts = game.browser.evaluate("window.plokStarts")
        self.assertEqual(len(starts), 1)
        hit = wave_samples("WAVE_HIT.wav")
        self.assertEqual(starts[0]["rate"], 44100)
        self.assertEqual(starts[0]["length"], len(hit))
        self.assertEqual(starts[0]["head"], hit[:256])
        self.assertNotEqual(starts[0]["head"], wave_samples("WAVE_BONUS.wav")[:256])
        # Started in the press's own task, not at the game's next tick.
        self.assertTrue(starts[0]["inPressTask"], starts[0])
        # The press was the gesture that lets the page's sound start, and the browser plays it to
        # the sound server.
        wait_until(lambda: game.browser.evaluate("Module.plok.audio.state") == "running", 5, "the sound to run")
        wait_until(lambda: sound.sink_inputs() > 0, 5, "the browser's stream on the sound server")
        # Asked once, and answered: no request left pending.
        resumes = game.browser.evaluate("window.plokResumes")
        self.assertLessEqual(resumes["asked"], 1)
        self.assertEqual(resumes["settled"], resumes["asked"])
        # A second hit, the sound already running: what a player hears after the first.
        x, y = game.young_figure()["top"]
        game.press(x + 10, y + 40)
        game.wait_for_line("Score: 2 Miss: 0")
        starts = game.browser.evaluate("window.plokStarts")
        self.assertEqual(len(starts), 2)
        self.assertTrue(starts[1]["inPressTask"], starts[1])
        self.assertEqual(game.errors(), [])
        running = game.browser.evaluate("window.plokRunningAfterPressMs")
        # The output's latency only where reading it cannot freeze the page (see SOUND_PROBE).
        latency = ""
        if ENGINE == "chromium":
            base, output = game.browser.evaluate("[Module.plok.audio.baseLatency, Module.plok.audio.outputLatency]")
            latency = f"; baseLatency {base * 1000:.1f} ms, outputLatency {output * 1000:.1f} ms"
        print(f"press to start(): first {starts[0]['afterPressMs']:.1f} ms (context {starts[0]['state']}, "
              f"running {running:.1f} ms after the press), "
              f"second {starts[1]['afterPressMs']:.1f} ms{latency}", file=sys.stderr)

    def test_the_page_computes_both_sounds_sample_for_sample_as_the_resources(self):
        # After the first frame, without a press: ready before the first hit needs one.
        game = self.open()
        game.wait_for_first_frame()
        wait_until(lambda: game.browser.evaluate("Module.plok.buffers.size") == 2, 5, "the page to make its sounds")
        for name in ("WAVE_HIT", "WAVE_BONUS"):
            with self.subTest(name):
                rate, made = game.browser.evaluate(
                    f"[Module.plok.buffers.get('{name}').sampleRate, "
                    f"Array.from(Module.plok.buffers.get('{name}').getChannelData(0))]")
                self.assertEqual(rate, 44100)
                self.assertEqual(made, wave_samples(name + ".wav"))
        self.assertEqual(game.errors(), [])

    def test_the_tenth_point_brings_the_red_bonus_along_the_top(self):
        # Presses on the figures the screenshots show, until a red one comes.
        game = self.open()
        game.wait_for_first_frame()
        presses = 0
        while True:
            field = game.field()
            red = [p for p in lit_pixels(field, (0, 0, 800, 140)) if field.getpixel(p) == RED]
            if red:
                break
            self.assertLess(presses, 80, "no bonus after 80 presses")
            normal = [f for f in figures(field) if f["cells"] >= 20]
            if not normal:
                continue
            x, y = normal[0]["top"]
            before = game.score_signature(field)
            game.press(x + 10, y + 40)
            presses += 1
            wait_until(lambda: game.score_signature(game.field()) != before, 5, "the press to be counted")
        # It slides right along the top edge.
        start = min(x for x, _ in red)
        self.assertLess(max(y for _, y in red), 130)
        def red_left():
            field = game.field()
            return min((p[0] for p in lit_pixels(field, (0, 0, 800, 140)) if field.getpixel(p) == RED), default=-1)
        wait_until(lambda: red_left() > start + 4,
                   5, "the bonus to move right")
        # It comes with the first figure to reset after the tenth point: one of the presses that
        # followed may have hit, none can have made a full ten more.
        read = game.read_line(game.field(), range(10, 20), range(0, presses + 1))
        self.assertIsNotNone(read, "the score line does not read 10 to 19 points")
        self.assertEqual(read[0] + read[1], presses)

    def test_the_game_ticks_64_times_a_second(self):
        game = self.open()
        game.wait_for_first_frame()
        x, y = game.young_figure()["top"]
        box = (max(x - 30, 0), max(y - 5, 0), 110, 125)
        # Each grey level timed where it first shows on the page, sampled at every display frame;
        # the white score line is left out where a figure near the top-left puts it in the box.
        samples = game.browser.evaluate(f"""new Promise(resolve => {{
          const c = document.getElementById('frmPlokPlok').getContext('2d');
          const out = [], t0 = performance.now();
          let last = -1;
          (function step() {{
            const d = c.getImageData({box[0]}, {box[1]}, {box[2]}, {box[3]}).data;
            let grey = 0;
            for (let i = 0; i < d.length; i += 4) {{
              const x = {box[0]} + (i / 4) % {box[2]}, y = {box[1]} + Math.floor(i / 4 / {box[2]});
              if (y < 18 && x < 260) continue;
              if (d[i] === d[i + 1] && d[i] === d[i + 2]) grey = Math.max(grey, d[i]);
            }}
            if (grey !== last) {{ out.push([performance.now() / 1000, grey]); last = grey; }}
            if (performance.now() - t0 < 3000) requestAnimationFrame(step); else resolve(out);
          }})();
        }})""", await_promise=True)
        rising = [samples[0]]
        for s in samples[1:]:
            if s[1] < rising[-1][1]:
                break  # the figure went away
            rising.append(s)
        self.assertGreaterEqual(len(rising), 15, f"too few frames to time: {samples}")
        n = len(rising)
        mt = sum(t for t, _ in rising) / n
        mg = sum(g for _, g in rising) / n
        rate = sum((t - mt) * (g - mg) for t, g in rising) / sum((t - mt) ** 2 for t, _ in rising)
        print(f"ticks: {rate:.1f} a second over {rising[-1][0] - rising[0][0]:.2f} s, {n} frames")
        self.assertAlmostEqual(rate, 64, delta=3)

    def test_the_pointer_is_the_reticle_with_hotspot_15_15(self):
        game = self.open()
        game.wait_for_first_frame()
        cursor = game.browser.evaluate("getComputedStyle(document.getElementById('frmPlokPlok')).cursor")
        prefix = 'url("data:image/x-icon;base64,'
        self.assertTrue(cursor.startswith(prefix), cursor[:80])
        encoded, rest = cursor[len(prefix):].split('")', 1)
        self.assertEqual(base64.b64decode(encoded), (RESOURCES / "CURSOR_TARGET.cur").read_bytes())
        self.assertEqual(rest.strip(), "15 15, crosshair")
        # The browser can read the image it is given.
        size = game.browser.evaluate(f"""new Promise(resolve => {{
          const image = new Image();
          image.onload = () => resolve([image.naturalWidth, image.naturalHeight]);
          image.onerror = () => resolve(null);
          image.src = 'data:image/x-icon;base64,{encoded}';
        }})""", await_promise=True)
        self.assertEqual(size, [32, 32])

    def test_the_page_loads_only_its_own_files_under_75_kb_gzipped(self):
        game = self.open()
        game.wait_for_first_frame()
        game.wait_for_line("Score: 0 Miss: 0")
        urls = game.loaded()
        outside = [u for u in urls if not u.startswith(game.server.url) and not u.startswith("data:")]
        self.assertEqual(outside, [])
        files = {u[len(game.server.url):].split("?")[0] or "index.html" for u in urls if u.startswith(game.server.url)}
        wanted = {"index.html", "page.css", named(SITE, "start", "js"), named(SITE, "plokplok", "js"),
                  named(SITE, "plokplok", "wasm"), named(SITE, "plokplok", "css"), named(SITE, "plokgothic", "woff2")}
        self.assertTrue(wanted <= files, files)
        # What the page loads before it plays (its files, the favicon and the manifest a browser
        # may ask for beside them) within 75 KB, 0.8 s at a 3G phone's 750 kbit/s; the whole of
        # what a visit can load (the icons and the service worker too, which comes once the game
        # runs; the licence only if its link is followed) within 85 KB.
        sizes = {f.name: len(gzip.compress(f.read_bytes(), 9)) for f in sorted(SITE.iterdir())
                 if f.name != "font-licence.txt"}
        page = sum(s for f, s in sizes.items() if f in wanted | {"favicon.ico", "manifest.webmanifest"})
        total = sum(sizes.values())
        print("gzipped: " + ", ".join(f"{f} {s / 1024:.1f} KB" for f, s in sizes.items()) +
              f"; the page {page / 1024:.1f} KB, all {total / 1024:.1f} KB")
        self.assertLess(page, 75 * 1024)
        self.assertLess(total, 85 * 1024)

    def test_the_content_security_policy_refuses_inline_script_and_the_game_plays(self):
        game = self.open()
        game.wait_for_first_frame()
        game.wait_for_line("Score: 0 Miss: 0")
        policy = game.browser.evaluate(
            "document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")
        self.assertIn("default-src 'self'", policy)
        self.assertIn("script-src 'self' 'wasm-unsafe-eval'", policy)
        self.assertIn("style-src 'self'", policy)
        # Read once the engine has reported both refusals (the script's and the style's), or
        # after 5 s without them.
        refused = game.browser.evaluate("""new Promise(resolve => {
          const violated = [];
          const answer = () => resolve([window.plokInline === undefined, violated.sort(),
                                        getComputedStyle(document.body).backgroundColor]);
          document.addEventListener('securitypolicyviolation', (e) => {
            violated.push(e.effectiveDirective.replace(/-elem$/, ''));
            if (violated.length === 2) answer();
          });
          setTimeout(answer, 5000);
          const script = document.createElement('script');
          script.textContent = 'window.plokInline = true;';
          document.head.appendChild(script);
          const style = document.createElement('style');
          style.textContent = 'body { background: rgb(1, 2, 3) !important; }';
          document.head.appendChild(style);
        })""", await_promise=True)
        self.assertEqual(refused, [True, ["script-src", "style-src"], "rgb(0, 0, 0)"])
        # And under it the game plays: a press on an empty point is a miss.
        game.press(*game.empty_point())
        game.wait_for_line("Score: 0 Miss: 1")
        self.assertEqual(game.errors(), [])

    def test_the_site_folder_holds_exactly_what_the_page_loads_and_its_licence(self):
        game = self.open()
        game.wait_for_first_frame()
        game.wait_until_kept(SITE)
        page = {u[len(game.server.url):].split("?")[0] or "index.html" for u in game.loaded()
                if "plok-probe-" not in u}  # the harness's own scripts, in an engine that cannot preload them
        html = (SITE / "index.html").read_text()
        linked = set(re.findall(r'<link [^>]*href="([^"]+)"', html) + re.findall(r'<script src="([^"]+)"', html))
        manifest = json.loads((SITE / "manifest.webmanifest").read_text())
        icons = {i["src"] for i in manifest["icons"]}
        # The Japanese manifest is the one the page names when it speaks Japanese.
        wanted = page | linked | icons | {"sw.js", "font-licence.txt", "manifest.ja.webmanifest"}
        self.assertEqual(sorted(p.name for p in SITE.iterdir()), sorted(wanted))
        # The build's files are named by their contents, and the worker lists each with its SHA-256;
        # it keeps every file but itself.
        files, others = worker_list(SITE)
        for name, digest in files.items():
            self.assertEqual(hashlib.sha256((SITE / name).read_bytes()).hexdigest(), digest, name)
            self.assertEqual(name.split(".")[-2], digest[:16], name)
        self.assertEqual(sorted(files), sorted(f for f in wanted if re.search(r"\.[0-9a-f]{16}\.", f)))
        self.assertEqual(sorted({"index.html", "page.css", "sw.js", *files, *others}), sorted(wanted))
        # The game's script names its own wasm.
        script = (SITE / named(SITE, "plokplok", "js")).read_text()
        self.assertEqual(re.findall(r"plokplok\.[0-9a-f]{16}\.wasm", script), [named(SITE, "plokplok", "wasm")])
        self.assertEqual([r for r in game.server.requests if not (SITE / (r or "index.html")).is_file()], [])

    def test_a_first_visit_downloads_each_file_once(self):
        game = self.open()
        game.wait_for_first_frame()
        game.wait_until_kept(SITE)
        game.wait_for_line("Score: 0 Miss: 0")
        downloads = dict(game.server.downloads)
        print("first visit: " + ", ".join(f"{p or '(folder)'} {n}" for p, n in sorted(downloads.items())) +
              f"; {len(game.server.requests)} requests, {sum(downloads.values())} with a body")
        # WebKit's driver runs a session that keeps no HTTP cache for fetch() (two fetch()es of one
        # URL with cache: "force-cache" both reach the server): there, the worker's copy is a
        # second download.
        once = 2 if ENGINE == "webkit" else 1
        self.assertEqual({p: n for p, n in downloads.items() if n > once}, {})
        self.assertEqual(game.errors(), [])

    @chromium_only
    def test_at_pixel_ratio_2_the_field_is_drawn_at_1600_by_1200_device_pixels(self):
        game = self.open(screen=(1024, 768, 2, False))
        game.wait_for_first_frame()
        self.assertEqual(game.box()[2:], [800, 600])
        wait_until(lambda: game.scaled_line_shown("Score: 0 Miss: 0"), 10, "the score line at 32 px")
        image, scale = game.canvas()
        self.assertEqual((image.size, scale), ((1600, 1200), 2))
        colours = {c for _, c in image.getcolors(1 << 24)}
        self.assertTrue(all(c == RED or c[0] == c[1] == c[2] for c in colours), colours)
        # A press on a figure's device pixel hits it; one on the field's last device pixel, the
        # half CSS pixel at the bottom-right corner, is a miss.
        x, y = wait_until(lambda: next((f["top"] for f in figures(game.field_from_canvas())
                                        if 24 <= f["grey"] <= 200 and f["cells"] >= 20), None), 15, "a figure")
        game.browser.press(*game.page_point(x + 10, y + 40))
        wait_until(lambda: game.scaled_line_shown("Score: 1 Miss: 0"), 10, "the hit")
        left, top, width, height = game.box()
        game.browser.press(left + width - 0.25, top + height - 0.25)
        wait_until(lambda: game.scaled_line_shown("Score: 1 Miss: 1"), 10, "the miss")
        # The reticle: the cursor file, and for this screen its pixels each two by two, the hotspot
        # still 15, 15 CSS pixels in.
        cursor = wait_until(lambda: (lambda c: c if c.startswith("image-set(") else None)(game.browser.evaluate(
            "getComputedStyle(document.getElementById('frmPlokPlok')).cursor")), 5, "the enlarged reticle")
        self.assertTrue(cursor.endswith(" 2dppx) 15 15, crosshair"), cursor[-60:])
        png = base64.b64decode(cursor.split('url("data:image/png;base64,', 1)[1].split('")', 1)[0])
        enlarged = Image.open(io.BytesIO(png)).convert("RGBA")
        self.assertEqual(enlarged.size, (64, 64))
        wrong = [(x, y) for y in range(64) for x in range(64)
                 if (enlarged.getpixel((x, y)) == (0, 255, 0, 255)) != reticle_is_green(y // 2, x // 2)
                 or (not reticle_is_green(y // 2, x // 2) and enlarged.getpixel((x, y))[3] != 0)]
        self.assertEqual(wrong, [])
        # Back on a screen of ratio 1, the canvas is the field at 800 x 600 again.
        game.browser.call("Emulation.setDeviceMetricsOverride", width=1024, height=768, deviceScaleFactor=1,
                          mobile=False)
        wait_until(lambda: game.canvas()[0].size == (800, 600), 5, "the canvas at ratio 1")
        game.wait_for_line("Score: 1 Miss: 1")
        self.assertTrue(game.browser.evaluate("getComputedStyle(document.getElementById('frmPlokPlok')).cursor")
                        .startswith('url("data:image/x-icon;base64,'), "the cursor file itself again")
        self.assertEqual(game.errors(), [])

    @chromium_only
    def test_on_a_phone_the_whole_field_shows_and_a_touch_shoots_as_it_touches(self):
        sound = SoundServer()
        self.addCleanup(sound.close)
        for width, height in ((390, 844), (844, 390)):
            with self.subTest(screen=f"{width} x {height}"):
                game = self.open(screen=(width, height, 3, True), probes=[SOUND_PROBE, FRAME_PROBE], sound=sound)
                game.wait_for_first_frame()
                wait_until(lambda: game.scaled_line_shown("Score: 0 Miss: 0"), 10, "the score line")
                left, top, w, h = game.box()
                view = game.browser.evaluate("[innerWidth, innerHeight, visualViewport.scale]")
                self.assertEqual(view, [width, height, 1], "laid out at the device's width, not zoomed")
                self.assertTrue(left >= 0 and top >= 0 and left + w <= width + 0.01 and top + h <= height + 0.01,
                                f"the field {left, top, w, h} is not all on the screen")
                self.assertAlmostEqual(w / h, 4 / 3, delta=0.01)
                if width < height:
                    self.assertAlmostEqual(w, width, delta=0.5, msg="the field fills the width")
                else:
                    # Sideways, the field takes the whole height and the notes go beside it.
                    self.assertAlmostEqual(h, height, delta=0.5, msg="the field fills the height")
                    notes = game.browser.evaluate("(() => { const r = document.getElementById('notes')"
                                                  ".getBoundingClientRect(); return [r.left, r.right, r.bottom]; })()")
                    self.assertTrue(notes[0] >= left + w - 0.01 and notes[1] <= width + 0.01, (notes, left + w))
                self.assertEqual(game.browser.evaluate("getComputedStyle(document.body).backgroundColor"), "rgb(0, 0, 0)")
                image, scale = game.canvas()
                self.assertEqual(image.size, (math.ceil(800 * scale - 1e-9), math.ceil(600 * scale - 1e-9)))
                self.assertAlmostEqual(image.size[0], w * 3, delta=0.5, msg="a device pixel for each canvas pixel")
                # A finger on a figure: the hit counts before it lifts.
                x, y = wait_until(lambda: next((f["top"] for f in figures(game.field_from_canvas())
                                                if 24 <= f["grey"] <= 200 and f["cells"] >= 20), None), 15, "a figure")
                px, py = game.page_point(x + 10, y + 40)
                game.browser.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": px, "y": py, "id": 1}])
                wait_until(lambda: game.scaled_line_shown("Score: 1 Miss: 0"), 10, "the hit as the finger touches")
                game.browser.call("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": px, "y": py - 150, "id": 1}])
                # A touch lets sound start only as it lifts (it is no user activation before):
                # the hit's sound, started as the finger landed, is heard then.
                self.assertEqual(game.browser.evaluate("[window.plokStarts.length, Module.plok.audio.state]"),
                                 [1, "suspended"])
                game.browser.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
                wait_until(lambda: game.browser.evaluate("Module.plok.audio.state") == "running", 5,
                           "the sound to start as the finger lifts")
                # Two fingers on empty corners at once: two shots.
                corners = [game.page_point(2, 598), game.page_point(797, 598)]
                game.browser.call("Input.dispatchTouchEvent", type="touchStart",
                                  touchPoints=[{"x": cx, "y": cy, "id": i + 2} for i, (cx, cy) in enumerate(corners)])
                game.browser.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
                wait_until(lambda: game.scaled_line_shown("Score: 1 Miss: 2"), 10, "two shots for two fingers")
                # Nothing scrolled or zoomed, and the lifted fingers shot nothing more: the line is
                # read again once two more frames have been drawn.
                self.assertEqual(game.browser.evaluate("[scrollX, scrollY, visualViewport.scale]"), [0, 0, 1])
                frames = game.browser.evaluate("window.plokFrames")
                wait_until(lambda: game.browser.evaluate("window.plokFrames") >= frames + 2, 5, "two more frames")
                self.assertTrue(game.scaled_line_shown("Score: 1 Miss: 2"))
                # Turned the other way, the field is laid out and drawn again for the screen.
                before = game.box()
                game.browser.call("Emulation.setDeviceMetricsOverride", width=height, height=width,
                                  deviceScaleFactor=3, mobile=True)
                def turned():
                    left, top, w, h = game.box()
                    image, _ = game.canvas()
                    return (left >= 0 and top >= 0 and left + w <= height + 0.01 and top + h <= width + 0.01 and
                            abs(image.size[0] - w * 3) <= 0.5 and [left, top, w, h] != before)
                wait_until(turned, 5, "the field laid out again for the turned screen")
                wait_until(lambda: game.scaled_line_shown("Score: 1 Miss: 2"), 5, "the frame drawn again")
                self.assertEqual(game.errors(), [])
                game.close()
                self.game = None

    def test_on_a_failing_network_the_kept_game_starts_within_5_s(self):
        # A host that answers 404 for the folder's own URL, as object stores do: the page is
        # index.html, and the service worker keeps the game all the same.
        game = self.open(missing={""}, path="index.html", probes=[FRAME_PROBE])
        game.wait_for_first_frame()
        game.wait_until_kept(SITE)
        server = game.server
        for failure in ("every request held 8 s, then dropped", "every request answered 503",
                        "every request dropped at once"):
            with self.subTest(network=failure):
                server.hold = 8 if "held" in failure else 0
                server.status = 503 if "503" in failure else None
                server.offline = "at once" in failure
                start = time.monotonic()
                game.load("")  # the folder, answered with the kept page
                game.wait_for_first_frame()
                elapsed = time.monotonic() - start
                game.wait_for_line("Score: 0 Miss: 0")
                print(f"{failure}: first frame {elapsed:.2f} s after the navigation began "
                      f"({game.browser.evaluate('window.plokFirstFrame') / 1000:.2f} s by the page's clock)")
                self.assertLess(elapsed, 5)
                server.hold, server.status, server.offline = 0, None, False
        self.assertEqual(game.errors(), [])

    def test_an_update_on_a_flaky_network_runs_one_whole_build(self):
        old, new = copy_site(SITE), copy_site(OTHER_SITE)
        game = self.open(folder=old)
        game.wait_for_first_frame()
        old_cache = game.wait_until_kept(old)
        old_build = game.build()
        # The server now has another build, and its wasm does not come: the page runs the build
        # kept, whole.
        game.server.folder = new
        game.server.dropping = {named(new, "plokplok", "wasm")}
        game.load()
        game.wait_for_first_frame()
        game.wait_for_line("Score: 0 Miss: 0")
        self.assertEqual(game.build(), old_build)
        self.assertEqual(game.errors(), [])
        # All of it comes: the new build runs at once, whole; its worker then keeps it in place
        # of the old build's cache, and it is the new build that starts with no network.
        game.server.dropping = set()
        game.load()
        game.wait_for_first_frame()
        game.wait_for_line("Score: 0 Miss: 0")
        new_build = game.build()
        self.assertNotEqual(new_build, old_build)
        kept = game.wait_until_kept(new)
        game.wait_for_takeover(kept)
        game.load()
        game.wait_for_first_frame()
        # Beside the new build, the old one stays (should the new one not start), and the folder's
        # other files; the newer build fetched by the old worker goes.
        files = f"plokplok {game.server.url} files"
        wait_until(lambda: sorted(game.caches()) == sorted([kept, old_cache, files]), 10,
                   "the new build's cache, the old one's and the files'")
        self.assertEqual(game.worker_state()["previous"], old_cache)
        game.server.offline = True
        game.load()
        game.wait_for_first_frame()
        game.wait_for_line("Score: 0 Miss: 0")
        self.assertEqual(game.build(), new_build)
        self.assertEqual(game.errors(), [])

    def test_two_copies_on_one_origin_keep_their_own_offline_caches(self):
        folder = copy_site(SITE)
        for copy in ("a", "b"):
            shutil.copytree(SITE, folder / "games" / copy)
        game = self.open(folder=folder, path="games/a/")
        game.wait_for_first_frame()
        kept_a = game.wait_until_kept(folder / "games" / "a", "games/a/")
        game.load("games/b/")
        game.wait_for_first_frame()
        kept_b = game.wait_until_kept(folder / "games" / "b", "games/b/")
        self.assertNotEqual(kept_a, kept_b)
        self.assertIn(kept_a, game.caches(), "the second copy dropped the first one's cache")
        game.server.offline = True
        for copy in ("games/a/", "games/b/"):
            game.load(copy)
            game.wait_for_first_frame()
            game.wait_for_line("Score: 0 Miss: 0")
        self.assertEqual(game.errors(), [])

    def test_a_deployment_caught_half_done_never_runs_a_mixed_build(self):
        old, new = copy_site(SITE), copy_site(OTHER_SITE)
        game = self.open(folder=old)
        game.wait_for_first_frame()
        old_cache = game.wait_until_kept(old)
        old_build = game.build()
        wasm = named(new, "plokplok", "wasm")
        # Uploaded file by file: the new page and script, and the old wasm still answered, 200,
        # under the new wasm's name (a host that serves whatever the path holds).
        mixed = copy_site(new)
        (mixed / wasm).write_bytes((old / named(old, "plokplok", "wasm")).read_bytes())
        # The new worker uploaded before the new page: the old page beside the new build's files.
        early = copy_site(old)
        for f in new.iterdir():
            if f.name != "index.html":
                shutil.copy(f, early / f.name)
        for case, folder in (("a new page with the old wasm under the new name", mixed),
                             ("the new worker beside the old page", early)):
            with self.subTest(case=case):
                game.server.folder = folder
                game.server.offline = False
                self.assertEqual(game.start_again(), old_build)
                if folder is early:
                    # The new worker refused to install: no build of it kept.
                    wait_until(lambda: game.browser.evaluate(
                        "navigator.serviceWorker.getRegistration().then(r => !r.installing && !r.waiting)",
                        await_promise=True), 20, "the new worker's install to end")
                    self.assertEqual([n for n in game.caches() if " build " in n], [old_cache])
                game.server.offline = True
                self.assertEqual(game.start_again(), old_build)
        # All of it there: the new build, online; offline, a whole build (the new one once its
        # worker has taken over, the old one until then).
        game.server.folder, game.server.offline = new, False
        new_build = game.start_again()
        self.assertNotEqual(new_build, old_build)
        game.server.offline = True
        self.assertIn(game.start_again(), (old_build, new_build))
        self.assertEqual(game.errors(), [])

    def test_a_host_that_redirects_the_page_or_moves_the_game_still_starts_it(self):
        folder = copy_site(SITE)
        for copy in ("games/a", "play"):
            shutil.copytree(SITE, folder / copy)
        # index.html answered 308 to the folder, as some static hosts do by default.
        game = self.open(folder=folder, path="games/a/index.html", server={"redirects": {"games/a/index.html": (308, "./")}})
        game.wait_for_first_frame()
        game.wait_until_kept(folder / "games/a", "games/a/")
        build = game.build()
        for offline in (False, True):
            for path in ("games/a/index.html", "games/a/"):
                with self.subTest(path=path, offline=offline):
                    game.server.offline = offline
                    self.assertEqual(game.start_again(path), build)
        # A captive portal's login page on another origin: the kept game.
        portal = PageServer(folder)
        self.addCleanup(portal.close)
        game.server.offline = False
        game.server.redirects = {"games/a/": (302, portal.url + "login"), "games/a/index.html": (302, portal.url + "login")}
        with self.subTest(redirect="to another origin"):
            self.assertEqual(game.start_again("games/a/"), build)
            self.assertTrue(game.browser.evaluate("location.href").endswith("/games/a/"))
        # The game moved for good within the origin: the player follows it there, and the new
        # place's worker keeps it; the old place, with no network, still has the kept game.
        game.server.redirects = {}
        game.server.moved = ("games/a/", "play/", 301)
        with self.subTest(redirect="to another folder"):
            self.assertEqual(game.start_again("games/a/"), build)
            self.assertTrue(game.browser.evaluate("location.href").endswith("/play/"))
            game.wait_until_kept(folder / "play", "play/")
            game.server.offline = True
            self.assertEqual(game.start_again("games/a/"), build)
            self.assertTrue(game.browser.evaluate("location.href").endswith("/games/a/"))
        self.assertEqual(game.errors(), [])

    def test_a_start_that_cannot_finish_says_so_in_the_fields_place(self):
        cases = {
            "the game's script missing": {"missing": {named(SITE, "plokplok", "js")}},
            "the wasm stalled": {"stalling": {named(SITE, "plokplok", "wasm")}},
            "the font stalled": {"stalling": {named(SITE, "plokgothic", "woff2")}},
        }
        if ENGINE == "webkit":
            # WebKitWebDriver answers no command until the page's load event, which a stalled font
            # (the page preloads it) holds back for good.
            del cases["the font stalled"]
        for case, server in cases.items():
            with self.subTest(case=case):
                game = self.open(server=server)
                # Until then, the field's place says the game is loading.
                self.assertEqual(game.browser.evaluate(
                    "[document.getElementById('loading').textContent, document.getElementById('loading').hidden]"),
                    ["The game is loading…", False])
                self.assertEqual(game.box()[2:], [800, 600])
                message = wait_until(game.message, 30, "the message")
                self.assertTrue(message.startswith("plokplok: the game did not start within 20 seconds"), message)
                self.assertGreaterEqual(game.browser.evaluate("performance.now()"), 20000)
                self.assertEqual(game.box()[2:], [800, 600])
                self.assertTrue(game.browser.evaluate("document.querySelector('#notes a').getBoundingClientRect().height > 0"))
                game.close()
                self.game = None
        if ENGINE == "chromium":  # the only driver here that turns a page's scripts off
            with self.subTest(case="scripts turned off"):
                game = self.open(scripts=False)
                said = game.browser.evaluate("document.getElementById('loading').innerText")
                self.assertNotIn("loading", said)
                self.assertIn("The game needs JavaScript", said)
                self.assertIn("このゲームには JavaScript が必要です", said)
                self.assertEqual(game.box()[2:], [800, 600])

    def test_the_offline_start_survives_a_hosts_quirks_with_other_files(self):
        # An icon gone, the manifest served with no type at all, the wasm with "Vary: *" (which
        # the Cache API refuses to keep as it is).
        game = self.open(server={"missing": {"icon-512.png"}, "types": {"manifest.webmanifest": ""},
                                 "headers": {named(SITE, "plokplok", "wasm"): {"Vary": "*"}}})
        game.wait_for_first_frame()
        build = game.build()
        files, others = worker_list(SITE)
        wait_until(lambda: game.browser.evaluate("navigator.serviceWorker.controller !== null"), 20,
                   "the service worker to take the page")
        wanted = sorted(game.server.url + f for f in ["index.html", *files])
        wait_until(lambda: any(" build " in n and sorted(u) == wanted for n, u in game.caches().items()), 20,
                   "the build kept")
        game.server.offline = True
        self.assertEqual(game.start_again(), build)
        self.assertEqual(game.errors(), [])

    def test_only_the_games_own_errors_stop_it_once_it_runs(self):
        game = self.open()
        game.wait_for_first_frame()
        # Another script of the page (an extension's, a site's) throws, and leaves a promise
        # rejected unhandled: the game plays on.
        game.browser.evaluate("void setTimeout(() => { Promise.reject(new Error('not the game either'));"
                              " throw new Error('not the game'); }, 0)")
        wait_until(lambda: len(game.errors()) >= 2, 5, "the two errors")
        game.press(*game.empty_point())
        game.wait_for_line("Score: 0 Miss: 1")
        self.assertIsNone(game.message())
        # The game's own does stop it, in the field's place.
        game.browser.evaluate("setTimeout(() => Module.plok.fail('plokplok: stopped'), 0)")
        self.assertEqual(wait_until(game.message, 5, "the message"), "plokplok: stopped")

    def test_a_site_owners_font_reaches_returning_players_and_plays_offline(self):
        folder = copy_site(SITE)
        game = self.open(folder=folder)
        game.wait_for_first_frame()
        game.wait_until_kept(folder)
        # The owner puts the original font beside the page and names it in page.css.
        shutil.copy(IPA_FONT, folder / "ipagp.ttf")
        rule = folder / "page.css"
        rule.write_text(re.sub(r'url\("[^"]+"\) format\("woff2"\)', 'url("ipagp.ttf") format("truetype")', rule.read_text()))
        game.start_again()
        uses = "performance.getEntriesByType('resource').some(e => e.name.endsWith('/ipagp.ttf'))"
        self.assertTrue(game.browser.evaluate(uses), "the next visit online has the owner's font")
        wait_until(lambda: any(u.endswith("/ipagp.ttf") for n, urls in game.caches().items() if n.endswith(" files")
                               for u in urls), 10, "the owner's font kept")
        # With no network, from the cache (an engine may not ask for it at all: Firefox keeps a
        # page's fonts for the next page of the same site).
        game.server.offline = True
        game.start_again()
        self.assertTrue(game.browser.evaluate("document.fonts.check('16px \"Plok Gothic\"')"))
        self.assertEqual(game.browser.evaluate("getComputedStyle(document.getElementById('frmPlokPlok')).display"), "block")
        self.assertEqual(game.errors(), [])

    def test_a_build_that_cannot_start_after_an_update_gives_way_to_the_one_before(self):
        old, broken = copy_site(SITE), copy_site(OTHER_SITE)
        script = named(broken, "plokplok", "js")
        republish(broken, script, (broken / script).read_bytes() + b"\nthrow new Error('this build cannot start');\n")
        game = self.open(folder=old)
        game.wait_for_first_frame()
        old_cache = game.wait_until_kept(old)
        old_build = game.build()
        # The update's page fails, and tells the worker so.
        game.server.folder = broken
        game.load()
        self.assertIn("this build cannot start", wait_until(game.message, 10, "the message"))
        # From the next visit on, the build kept before it runs: from the old worker, and from the
        # broken build's worker once it has taken over; online and offline.
        self.assertEqual(game.start_again(), old_build)
        broken_cache = f"plokplok {game.server.url} build " + \
            re.search(r'"build ([0-9a-f]{16})"', (broken / "sw.js").read_text()).group(1)
        game.wait_for_takeover(broken_cache)
        self.assertEqual(game.worker_state()["previous"], old_cache)
        self.assertEqual(game.start_again(), old_build)
        game.server.offline = True
        self.assertEqual(game.start_again(), old_build)

    def test_a_context_whose_clock_stands_still_is_replaced_at_the_next_press(self):
        game, state, empty = self.open_with_sound_running()
        # Safari's "interrupted": resumed, the context says "running", and its clock stands still.
        game.browser.evaluate("""(() => {
          const audio = window.plokStalled = Module.plok.audio;
          let state = "interrupted";
          Object.defineProperty(audio, "state", {get: () => state, configurable: true});
          Object.defineProperty(audio, "currentTime", {get: () => 5, configurable: true});
          const resume = audio.resume.bind(audio);
          audio.resume = () => resume().then(() => { state = "running"; });
        })()""")
        before = game.score_signature(game.field())
        game.press(*empty)
        wait_until(lambda: game.score_signature(game.field()) != before, 5, "the press to be counted")
        wait_until(lambda: game.browser.evaluate("Module.plok.audioStalled === window.plokStalled"), 5,
                   "the stopped clock to be noticed")
        # The next shot, a hit, is heard on a new context, started in the press's own task.
        line = game.read_line(game.field(), range(0, 3), range(0, 4))
        x, y = game.young_figure()["top"]
        game.press(x + 10, y + 40)
        game.wait_for_line(f"Score: {line[0] + 1} Miss: {line[1]}")
        self.assertTrue(game.browser.evaluate("Module.plok.audio !== window.plokStalled"))
        starts = wait_until(lambda: game.browser.evaluate("window.plokStarts"), 5, "the hit's sound")
        self.assertTrue(starts[-1]["inPressTask"], starts[-1])
        wait_until(lambda: state() == "running", 5, "the new context to run")
        self.assertEqual(game.errors(), [])

    def test_a_retired_worker_drops_the_game_and_lets_the_site_through(self):
        folder = copy_site(SITE)
        game = self.open(folder=folder)
        game.wait_for_first_frame()
        game.wait_until_kept(folder)
        # The site no longer has the game: a page of its own there, and the retiring worker.
        gone = pathlib.Path(tempfile.mkdtemp(prefix="plokplok-gone-"))
        self.addCleanup(shutil.rmtree, gone, True)
        (gone / "index.html").write_text("<!DOCTYPE html><title>gone</title><p id=gone>The game has moved on.</p>")
        shutil.copy(RETIRE_WORKER, gone / "sw.js")
        game.server.folder = gone
        # One visit: the kept game answers it, the browser finds the new worker, which takes over,
        # clears up and reloads the tab.
        game.browser.navigate(game.server.url)
        def retired():
            try:
                return game.browser.evaluate(
                    "navigator.serviceWorker.getRegistration().then(r => caches.keys().then(k =>"
                    " !r && k.length === 0 && !!document.getElementById('gone')))", await_promise=True)
            except Exception:  # asked while the tab reloads
                return False
        wait_until(retired, 30, "the worker gone with its caches, and the site's page shown", interval=0.5)

    def test_a_press_that_began_on_the_field_keeps_its_release_from_the_browser(self):
        # What the page did with each release, as a listener after all of the page's own saw it.
        record = """
        window.plokReleases = [];
        for (const kind of ["mouseup", "auxclick", "contextmenu"])
          addEventListener(kind, (e) => window.plokReleases.push([kind, e.button, e.defaultPrevented]));"""
        game = self.open(probes=[record])
        game.wait_for_first_frame()
        x = game.empty_point()[0]
        off = (game.left + x, game.top + 630)  # on the notes under the field
        for count, button in enumerate(game.browser.buttons, start=1):
            with self.subTest(button=button):
                game.browser.evaluate("window.plokReleases = []")
                game.browser.drag((game.left + x, game.top + 590), off, button)
                game.wait_for_line(f"Score: 0 Miss: {count}")
                releases = wait_until(lambda: game.browser.evaluate("window.plokReleases"), 5, "the release")
                self.assertTrue(all(prevented for _, _, prevented in releases), releases)
                self.assertTrue(game.browser.evaluate("location.href").startswith(game.server.url))
        # A press that began off the field is the browser's as ever.
        game.browser.evaluate("window.plokReleases = []")
        game.browser.drag(off, off, "right")
        releases = wait_until(lambda: game.browser.evaluate("window.plokReleases"), 5, "the release")
        self.assertFalse(any(prevented for _, _, prevented in releases), releases)
        # Nowhere on the page does a touch scroll, zoom or pull to refresh.
        self.assertEqual(game.browser.evaluate(
            "[document.documentElement, document.body].map(e => [getComputedStyle(e).touchAction,"
            " getComputedStyle(e).overscrollBehaviorY])"), [["none", "none"], ["none", "none"]])
        self.assertEqual(game.errors(), [])

    def test_the_sound_sleeps_while_the_page_is_hidden_and_wakes_with_the_next_press(self):
        game, state, empty = self.open_with_sound_running()
        seen = lambda visibility: game.browser.evaluate(
            f"(() => {{ Object.defineProperty(document, 'visibilityState', {{value: '{visibility}', configurable: true}});"
            " document.dispatchEvent(new Event('visibilitychange')); })()")
        seen("hidden")
        wait_until(lambda: state() == "suspended", 5, "the sound to sleep while hidden")
        seen("visible")
        self.assertEqual(state(), "suspended", "woken before any press")
        # The first hit after coming back starts its sound in its own task, and the sound runs.
        x, y = game.young_figure()["top"]
        game.press(x + 10, y + 40)
        game.wait_for_line("Score: 1 Miss: 1")
        wait_until(lambda: state() == "running", 10, "the sound to wake with the press")
        starts = game.browser.evaluate("window.plokStarts")
        self.assertTrue(starts and starts[-1]["inPressTask"], starts)
        # Safari's "interrupted" (a call, a locked screen) is woken by a press as "suspended" is.
        asked = game.browser.evaluate("window.plokResumes.asked")
        game.browser.evaluate("Object.defineProperty(Module.plok.audio, 'state', {value: 'interrupted', configurable: true})")
        before = game.score_signature(game.field())
        game.press(*empty)  # a miss or, should a figure have come there since, a hit: either is a press
        wait_until(lambda: game.score_signature(game.field()) != before, 5, "the press to be counted")
        wait_until(lambda: game.browser.evaluate("window.plokResumes.asked") > asked, 5, "a resume for the press")
        self.assertEqual(game.errors(), [])


    @chromium_only
    def test_the_page_speaks_the_first_of_the_players_languages_it_has(self):
        # Japanese in every engine: see the failed starts, some of which a Japanese player meets.
        cases = {("ja", "en"): "ja", ("en-US", "ja"): "en", ("fr-FR", "ja-JP"): "ja", ("de", "fr"): "en"}
        for languages, spoken in cases.items():
            with self.subTest(languages=languages):
                game = self.open(languages=list(languages))
                status, link, font = NOTES[spoken]
                said = game.browser.evaluate(
                    "[document.documentElement.lang, document.getElementById('status').textContent,"
                    " document.querySelector('#font a').textContent, document.getElementById('font').textContent,"
                    " document.querySelector('#font a').getAttribute('href')]")
                self.assertEqual(said[0:3], [spoken, status, link])
                self.assertTrue(said[3].startswith(font), said[3])
                self.assertEqual(said[4], "font-licence.txt")
                # What an installed page's entry says of the game, in the same language.
                manifest = game.browser.evaluate(
                    "fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json())"
                    ".then((m) => [m.lang, m.description])", await_promise=True)
                self.assertEqual(manifest, ["ja", "じわじわ浮かび上がるキャラを、逃げられる前に撃ち抜こう"]
                                 if spoken == "ja" else ["en", "Shoot the figures as they fade in."])
                # The game's own texts are the same in every language.
                self.assertEqual(game.browser.evaluate("document.title"), "うぉっぼん（[＋]ω・｀）ぶぉっぺ")
                game.wait_for_first_frame()
                game.wait_for_line("Score: 0 Miss: 0")
                game.close()
                self.game = None

    def test_every_failed_start_says_so_where_the_field_would_be(self):
        refused = copy_site(SITE)
        page = (refused / "index.html").read_text()
        (refused / "index.html").write_text(page.replace(" 'wasm-unsafe-eval'", ""))  # as Safari 15 reads it
        broken = copy_site(SITE)
        wasm = broken / named(broken, "plokplok", "wasm")
        wasm.write_bytes(wasm.read_bytes()[:5000])
        # Two of them for a player whose browser puts Japanese first: said in Japanese, as the page's
        # notes are; one from the game's code, one from the page's script.
        cases = {
            "the font missing": ({"missing": {named(SITE, "plokgothic", "woff2")}, "languages": ["ja", "en"]},
                                 "plokplok: ゲームのフォント「Plok Gothic」（このページと同じ場所の plokgothic のファイル）を読み込めませんでした"),
            "WebAssembly refused by the page's policy": ({"folder": refused}, "Safari 16"),
            "no WebAssembly at all": ({"probes": ["delete window.WebAssembly;"], "languages": ["ja"]},
                                      "このブラウザーではゲームを実行できません"),
            "a broken wasm": ({"folder": broken}, "could not go on"),
            "a script error as the first text is drawn": (
                {"probes": ["CanvasRenderingContext2D.prototype.fillText = () => { throw new TypeError('no text'); };"]},
                "no text"),
        }
        for case, (options, said) in cases.items():
            with self.subTest(case=case):
                game = self.open(**options)
                message = wait_until(lambda: game.browser.evaluate(
                    "(() => { const f = document.getElementById('failure'); return f.hidden ? null : f.textContent; })()"),
                    20, "the message")
                self.assertTrue(message.startswith("plokplok: "), message)
                self.assertIn(said, message)
                self.assertNotIn("\n", message)
                spoken = "ja" if "languages" in options else "en"
                self.assertEqual(game.browser.evaluate(
                    "[document.documentElement.lang, document.getElementById('status').textContent]"),
                    [spoken, NOTES[spoken][0]])
                # In the field's place, at its size; the notes and their link stay.
                shown = game.browser.evaluate(
                    "[document.getElementById('frmPlokPlok').hidden,"
                    " document.querySelector('#notes a').getBoundingClientRect().height > 0]")
                self.assertEqual(shown, [True, True])
                left, top, width, height = game.box()
                self.assertEqual([width, height], [800, 600])
                # The message's text on screen, once the engine has painted it (WebKit may take a frame).
                def inked(picture):
                    return len({picture.getpixel((x, 300)) for x in range(0, 800, 2)}) > 1
                wait_until(lambda: inked(game.browser.screenshot((round(left), round(top), 800, 600))), 5,
                           "the message's text on screen")
                game.close()
                self.game = None

    def test_without_the_font_box_metrics_the_score_line_is_drawn_as_before(self):
        # Firefox before 116 has no TextMetrics.fontBoundingBox*: hidden from the page here (the
        # test's own reference keeps them).
        hide = """
        window.plokFontBox = {};
        for (const side of ["Ascent", "Descent"]) {
          const name = "fontBoundingBox" + side;
          const getter = Object.getOwnPropertyDescriptor(TextMetrics.prototype, name).get;
          window.plokFontBox[side.toLowerCase()] = (m) => getter.call(m);
          delete TextMetrics.prototype[name];
        }"""
        game = self.open(probes=[hide])
        game.wait_for_first_frame()
        self.assertFalse(game.browser.evaluate("'fontBoundingBoxAscent' in TextMetrics.prototype"))
        game.wait_for_line("Score: 0 Miss: 0")
        game.press(*game.empty_point())
        game.wait_for_line("Score: 0 Miss: 1")
        self.assertEqual(game.errors(), [])

    def test_where_read_back_is_tampered_with_the_score_line_stays_readable(self):
        # Firefox with resistFingerprinting (the default of Tor Browser, Mullvad Browser and
        # LibreWolf) answers read-backs with noise; elsewhere, a read-back that flips the low bit
        # of every 97th pixel, as Brave's does.
        if ENGINE == "firefox":
            game = self.open(prefs={"privacy.resistFingerprinting": True})
        else:
            game = self.open(probes=["""
              const read = CanvasRenderingContext2D.prototype.getImageData;
              CanvasRenderingContext2D.prototype.getImageData = function (...args) {
                const image = read.apply(this, args);
                for (let i = 0; i < image.data.length; i += 4 * 97) image.data[i] ^= 1;
                return image;
              };"""])
        game.wait_for_first_frame()
        # The browser's own plain drawing of the line, white on black, on a canvas laid over the
        # field's exactly (resistFingerprinting reports a pixel ratio of 2: at the field's scale).
        def plain():
            game.browser.evaluate("""(() => {
              const field = document.getElementById('frmPlokPlok'), box = field.getBoundingClientRect();
              const scale = Module.plok.scale, c = document.createElement('canvas');
              c.id = 'plokPlain';
              c.width = field.width; c.height = field.height;
              Object.assign(c.style, {position: 'fixed', left: box.left + 'px', top: box.top + 'px',
                width: box.width + 'px', height: box.height + 'px', imageRendering: 'pixelated'});
              document.body.append(c);
              const g = c.getContext('2d', {alpha: false});
              g.fillStyle = '#000'; g.fillRect(0, 0, c.width, c.height);
              g.font = Math.ceil(16 * scale - 1e-9) + 'px "Plok Gothic"';
              g.fillStyle = '#fff';
              g.fillText('Score: 0 Miss: 0', 0, Math.ceil(g.measureText('').fontBoundingBoxAscent));
            })()""")
            shown = game.browser.screenshot((game.left, game.top, 240, 22))
            game.browser.evaluate("document.getElementById('plokPlain').remove()")
            return shown
        reference = plain()
        self.assertGreater(len(lit_pixels(reference, (0, 0, 240, 22))), 100, "the reference shows no text")
        wait_until(lambda: list(game.browser.screenshot((game.left, game.top, 240, 22)).getdata()) ==
                   list(reference.getdata()), 10, "the score line drawn as the browser draws it")
        self.assertEqual(game.errors(), [])


if __name__ == "__main__":
    # A socket or file the harness leaves open fails the run: each run opens many, and left open
    # they pile up in a long run.
    leaks = []
    show_warning = warnings.showwarning

    def keep_leaks(message, category, *args, **kwargs):
        if issubclass(category, ResourceWarning):
            leaks.append(str(message))
        show_warning(message, category, *args, **kwargs)

    warnings.simplefilter("default", ResourceWarning)
    warnings.showwarning = keep_leaks
    result = unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2, exit=False).result
    gc.collect()
    if leaks:
        print(f"web_test: the harness left {len(leaks)} resources open", file=sys.stderr)
    sys.exit(0 if result.wasSuccessful() and not leaks else 1)
