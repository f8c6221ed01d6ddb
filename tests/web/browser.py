"""Drives the three browser engines players use, and serves the page they play: Chromium through
its DevTools protocol, Firefox ESR through WebDriver BiDi, WebKitGTK through WebKitWebDriver (W3C
WebDriver) in a private Xvfb.

Only Debian's chromium, firefox-esr, webkit2gtk-driver, python3-websocket and python3-pil: no npm,
no downloaded driver binaries.
"""
import base64
import collections
import contextlib
import hashlib
import http.server
import io
import json
import os
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

import websocket
from PIL import Image

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"


# Notes when the first picture reaches the game's canvas (plokFirstFrame), in ms from the start of
# navigation, and counts the pictures that reach it (plokFrames).
FRAME_PROBE = """
const drawImage = CanvasRenderingContext2D.prototype.drawImage;
window.plokFrames = 0;
CanvasRenderingContext2D.prototype.drawImage = function (...args) {
  if (this.canvas.id === 'frmPlokPlok') {
    if (window.plokFirstFrame === undefined) window.plokFirstFrame = performance.now();
    window.plokFrames += 1;
  }
  return drawImage.apply(this, args);
};
"""


def wait_until(condition, timeout, what, interval=0.02):
    """Polls condition() until it answers something true, which it returns; fails after timeout s."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class SoundServer:
    """A private PulseAudio with a null sink, for a browser to play its sound to: env() is the
    environment that finds it, sink_inputs() the streams playing to it."""

    def __init__(self):
        self.runtime = tempfile.mkdtemp(prefix="plokplok-pulse-")
        os.makedirs(f"{self.runtime}/home")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, HOME=f"{self.runtime}/home", DISPLAY="",
                   DBUS_SESSION_BUS_ADDRESS="")
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--load=module-native-protocol-unix auth-anonymous=1",
             "--load=module-null-sink sink_name=null rate=44100", "--load=module-always-sink"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            wait_until(lambda: self.pactl("info"), 10, "PulseAudio to answer", 0.1)
            self.pactl("set-default-sink", "null")
        except BaseException:
            self.close()
            raise

    def env(self):
        return dict(os.environ, PULSE_SERVER=f"unix:{self.runtime}/pulse/native")

    def pactl(self, *args):
        done = subprocess.run(["pactl", *args], env=self.env(), capture_output=True, text=True, timeout=10)
        return done.stdout if done.returncode == 0 else None

    def sink_inputs(self):
        return len((self.pactl("list", "short", "sink-inputs") or "").splitlines())

    def close(self):
        stop(self.process)
        shutil.rmtree(self.runtime, ignore_errors=True)


# The types a static host gives the site's files.
TYPES = {".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
         ".woff2": "font/woff2", ".ttf": "font/ttf", ".png": "image/png", ".ico": "image/vnd.microsoft.icon",
         ".txt": "text/plain; charset=utf-8", ".webmanifest": "application/manifest+json"}


class PageServer:
    """Python's http.server on a free port of 127.0.0.1, serving a folder, and misbehaving the way
    real networks and hosts do when told to. probes: scripts put first in the head of every page
    (index.html or a folder's URL, in any folder), as files of the page's own origin (for an
    engine that cannot add a script before the page's own); they are the harness's, served
    whatever the network does. requests: the paths asked for and answered, by anyone.

    Failure modes, each settable at any time:
    - folder: what is served (a server updated to another build: another folder).
    - missing: paths answered 404 ("" is the folder URL itself, as object stores answer it).
    - status: an HTTP error status answered for every request (a host's error page).
    - offline: every request dropped unanswered at once (no network).
    - hold: seconds every request is held before it is dropped unanswered (a weak signal, Wi-Fi
      without internet).
    - dropping: paths dropped unanswered at once, while the rest is served.
    - stalling: paths whose requests are held unanswered until the server closes (a request that
      never ends), while the rest is served.
    - redirects: path -> (status, location) answered for it (a host that sends /x/index.html to
      /x/); moved: (from, to, status): every path under the folder `from` answered with a redirect
      to the same path under `to` (a site moved).
    - headers: path -> extra headers its answer carries (Vary: *); types: path -> the Content-Type
      it is served with ("" for none at all).
    Files are served whole with an ETag, and a request that names it gets 304, as static hosts
    answer; downloads counts, by path, the answers that carried a body.
    """

    def __init__(self, folder, missing=(), probes=()):
        server = self
        self.folder = pathlib.Path(folder)
        self.missing = set(missing)
        self.status = None
        self.offline = False
        self.hold = 0
        self.dropping = set()
        self.stalling = set()
        self.redirects = {}
        self.moved = None
        self.headers = {}
        self.types = {}
        self.requests = []
        self.downloads = collections.Counter()
        self.probes = list(probes)
        self.closing = threading.Event()

        class Handler(http.server.BaseHTTPRequestHandler):
            # HTTP/1.1, as hosts answer (Chromium revalidates by ETag only what an HTTP/1.1 server
            # answered); one request a connection, so that none stays open when the server closes.
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                path = self.path.split("?")[0].split("#")[0].lstrip("/")
                name = path.rsplit("/", 1)[-1]
                if name.startswith("plok-probe-"):
                    return self.send_bytes(server.probes[int(name[11:-3])].encode(), "text/javascript")
                if server.hold:
                    server.closing.wait(server.hold)
                if path in server.stalling:
                    server.closing.wait()
                if server.offline or server.hold or path in server.dropping or path in server.stalling:
                    self.close_connection = True
                    return
                server.requests.append(path)
                if server.status:
                    return self.send_status(server.status)
                if path in server.missing:
                    return self.send_status(404)
                moved = server.moved
                if path in server.redirects or (moved and path.startswith(moved[0])):
                    status, location = server.redirects.get(path) or (moved[2], "/" + moved[1] + path[len(moved[0]):])
                    return self.send_status(status, {"Location": location})
                file = server.file(path)
                if file.is_dir():
                    if path and not path.endswith("/"):
                        return self.send_status(301, {"Location": "/" + path + "/"})
                    file = file / "index.html"
                if not file.is_file():
                    return self.send_status(404)
                body = file.read_bytes()
                if server.probes and file.name == "index.html":
                    tags = "".join(f'<script src="plok-probe-{i}.js"></script>' for i in range(len(server.probes)))
                    body = body.decode().replace("<head>", "<head>" + tags, 1).encode()
                kind = server.types.get(path, TYPES.get(file.suffix, "application/octet-stream"))
                # The folder served can change to another build whose files are older than the
                # first's: an ETag of the bytes, never a date, says whether a copy is current.
                tag = '"' + hashlib.sha256(body).hexdigest()[:32] + '"'
                extra = {"ETag": tag, **server.headers.get(path, {})}
                if tag in (self.headers.get("If-None-Match") or ""):
                    return self.send_status(304, extra)
                server.downloads[path] += 1
                return self.send_bytes(body, kind, extra)

            def send_response(self, status, message=None):
                super().send_response(status, message)
                self.send_header("Connection", "close")
                self.close_connection = True

            def send_status(self, status, headers=None):
                self.send_response(status)
                for key, value in (headers or {}).items():
                    self.send_header(key, value)
                self.send_header("Content-Length", "0")
                self.end_headers()

            def send_bytes(self, body, kind, headers=None):
                self.send_response(200)
                if kind:
                    self.send_header("Content-Type", kind)
                for key, value in (headers or {}).items():
                    self.send_header(key, value)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        class Server(http.server.ThreadingHTTPServer):
            def handle_error(self, request, client_address):
                if not isinstance(sys.exc_info()[1], ConnectionError):  # a browser that gave up waiting
                    super().handle_error(request, client_address)

        self.server = Server(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def file(self, path):
        return self.folder.joinpath(*[part for part in path.split("/") if part not in ("", ".", "..")])

    def close(self):
        self.closing.set()
        self.server.shutdown()
        self.server.server_close()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# The W3C buttons of the press() of each engine.
BUTTONS = {"left": 0, "middle": 1, "right": 2, "back": 3, "forward": 4}


def spawn(argv, env=None, **options):
    """Starts a browser's process in a session of its own, so that stop() ends it with every
    process it starts."""
    return subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True, env=env, **options)


class Browser:
    """A headless Chromium with one page, driven over its DevTools WebSocket: a browser of its own,
    or a tab in a browser context of its own (its own storage, caches and service workers) in a
    browser that start_shared() left running, thrown away with the tab."""
    name = "chromium"
    preloads = True  # can add a script that runs before the page's own
    buttons = ("left", "middle", "right", "back", "forward")

    def __init__(self, width=1024, height=768, env=None, languages=None, shared=None):
        """languages: the player's languages, most wanted first, as the browser's settings list them.
        shared: the state start_shared() answered."""
        self.process = self.profile = self.socket = self.browser_socket = None
        try:
            if shared:
                port = shared["port"]
                self.browser_socket = websocket.create_connection(f"ws://127.0.0.1:{port}{shared['path']}",
                                                                  timeout=30, suppress_origin=True)
                # Thrown away with its tabs when this connection closes, however this program ends.
                context = self.browser_call("Target.createBrowserContext", disposeOnDetach=True)
                target = self.browser_call("Target.createTarget", url="about:blank",
                                           browserContextId=context["browserContextId"])
                url = f"ws://127.0.0.1:{port}/devtools/page/{target['targetId']}"
            else:
                self.profile, self.process = self.launch(env, languages)
                port, _ = self.endpoint(self.profile)
                with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10) as answer:
                    url = next(t for t in json.load(answer) if t["type"] == "page")["webSocketDebuggerUrl"]
            self.socket = websocket.create_connection(url, timeout=30, suppress_origin=True)
            self.next_id = 0
            self.events = []
            self.call("Page.enable")
            self.call("Runtime.enable")
            self.call("Network.enable")
            self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                      mobile=False)
        except BaseException:
            # Whatever fails on the way, the browser started for this page goes with it.
            self.close()
            raise

    @staticmethod
    def launch(env=None, languages=None):
        """A new Chromium on a new profile: the profile's folder and the process."""
        profile = tempfile.mkdtemp(prefix="plokplok-chromium-")
        spoken = [f"--lang={languages[0]}", "--accept-lang=" + ",".join(languages)] if languages else []
        # Chromium's sandbox cannot start as root; the players' browsers keep it.
        sandbox = ["--no-sandbox"] if os.geteuid() == 0 else []
        return profile, spawn(
            [CHROMIUM, "--headless=new", *sandbox, "--remote-debugging-port=0", *spoken,
             f"--user-data-dir={profile}",
             # Full speed when nobody looks at the page: a headless page counts as hidden.
             "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
             "--disable-backgrounding-occluded-windows",
             # This machine's network is closed: no calls home.
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--no-first-run", "--disable-quic", "about:blank"], env=env)

    @staticmethod
    def endpoint(profile):
        """The DevTools port of the Chromium on profile, and the path of its browser endpoint."""
        port_file = pathlib.Path(profile, "DevToolsActivePort")
        wait_until(lambda: port_file.exists() and port_file.read_text().count("\n") >= 1, 30,
                   "Chromium's DevTools port")
        port, path = port_file.read_text().split("\n")[:2]
        return int(port), path

    @classmethod
    def start_shared(cls):
        profile, process = cls.launch()
        try:
            port, path = cls.endpoint(profile)
        except BaseException:
            stop(process)
            shutil.rmtree(profile, ignore_errors=True)
            raise
        return {"pids": [process.pid], "folders": [profile], "port": port, "path": path}

    def browser_call(self, method, **params):
        """A command to the whole browser (not the page), over its own connection."""
        self.browser_socket.send(json.dumps({"id": 1, "method": method, "params": params}))
        while True:
            message = json.loads(self.browser_socket.recv())
            if message.get("id") == 1:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise RuntimeError(f"page script failed: {result['exceptionDetails']}")
        return result["result"].get("value")

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def add_probe(self, source):
        self.call("Page.addScriptToEvaluateOnNewDocument", source=source)

    def screenshot(self, clip=None):
        """The page as shown, an RGB image; clip (x, y, width, height) in page pixels."""
        params = {"format": "png"}
        if clip:
            params["clip"] = {"x": clip[0], "y": clip[1], "width": clip[2], "height": clip[3], "scale": 1}
        data = base64.b64decode(self.call("Page.captureScreenshot", **params)["data"])
        return Image.open(io.BytesIO(data)).convert("RGB")

    def press(self, x, y, button="left"):
        """A real press and release of a mouse button at page point (x, y)."""
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button, clickCount=1)

    def drag(self, start, end, button="left"):
        """A button pressed at page point start, the mouse moved with it held, released at end."""
        held = {"left": 1, "right": 2, "middle": 4, "back": 8, "forward": 16}[button]
        self.call("Input.dispatchMouseEvent", type="mousePressed", x=start[0], y=start[1], button=button,
                  buttons=held, clickCount=1)
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=end[0], y=end[1], button=button, buttons=held)
        self.call("Input.dispatchMouseEvent", type="mouseReleased", x=end[0], y=end[1], button=button,
                  buttons=0, clickCount=1)

    def close(self):
        # The browser context goes with the browser connection (disposeOnDetach).
        for connection in (self.socket, self.browser_socket):
            if connection:
                with contextlib.suppress(Exception):
                    connection.close()
        if self.process:
            stop(self.process)
        if self.profile:
            shutil.rmtree(self.profile, ignore_errors=True)


Chromium = Browser


class Firefox:
    """A headless Firefox ESR with one tab, driven over WebDriver BiDi: a browser of its own, or a
    tab in a user context of its own (its own storage, caches and service workers) in a browser
    that start_shared() left running, thrown away with the session."""
    name = "firefox"
    preloads = True
    buttons = ("left", "middle", "right")

    def __init__(self, width=1024, height=768, env=None, prefs=None, languages=None, shared=None):
        """prefs: Firefox preferences set in the profile's user.js, as players set them. languages:
        the player's languages, most wanted first (the "Choose your preferred language" list).
        shared: the state start_shared() answered."""
        self.process = self.profile = self.socket = self.user_context = None
        self.next_id = 0
        try:
            if shared:
                port = shared["port"]
            else:
                self.profile, self.process, port = self.launch(env, prefs, languages)
            self.socket = wait_until(lambda: self.connect(port), 30, "Firefox's WebDriver BiDi endpoint", 0.1)
            self.call("session.new", capabilities={})
            if shared:
                self.user_context = self.call("browser.createUserContext")["userContext"]
                self.context = self.call("browsingContext.create", type="tab",
                                         userContext=self.user_context)["context"]
            else:
                self.context = self.call("browsingContext.getTree")["contexts"][0]["context"]
            self.call("browsingContext.setViewport", context=self.context,
                      viewport={"width": width, "height": height})
        except BaseException:
            self.close()
            raise

    @staticmethod
    def launch(env=None, prefs=None, languages=None):
        """A new Firefox on a new profile: the profile's folder, the process and its BiDi port."""
        prefs = dict(prefs or {})
        if languages:
            prefs["intl.accept_languages"] = ",".join(languages)
        profile = tempfile.mkdtemp(prefix="plokplok-firefox-")
        pathlib.Path(profile, "user.js").write_text(
            "".join(f"user_pref({json.dumps(k)}, {json.dumps(v)});\n" for k, v in prefs.items()))
        port = free_port()
        return profile, spawn(["firefox-esr", "--headless", "--no-remote", "--profile", profile,
                               f"--remote-debugging-port={port}"], env=env), port

    @classmethod
    def start_shared(cls):
        profile, process, port = cls.launch()
        # Ready once it takes connections; a session is each test's own.
        try:
            wait_until(lambda: cls.listening(port), 30, "Firefox's WebDriver BiDi endpoint", 0.1)
        except BaseException:
            stop(process)
            shutil.rmtree(profile, ignore_errors=True)
            raise
        return {"pids": [process.pid], "folders": [profile], "port": port}

    @staticmethod
    def listening(port):
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            return False

    @staticmethod
    def connect(port):
        # The socket is ours to close: websocket-client leaves the one it made open when the
        # connection is refused (as it is until Firefox listens).
        try:
            sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        except OSError:
            return None
        try:
            return websocket.create_connection(f"ws://127.0.0.1:{port}/session", timeout=30,
                                               suppress_origin=True, socket=sock)
        except (OSError, websocket.WebSocketException):
            sock.close()
            return None

    def call(self, method, reply_within=None, **params):
        """Sends a command and returns its result. With reply_within (seconds), a reply that has
        not come by then is not waited for (None); it is dropped when it comes."""
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        self.socket.settimeout(reply_within or 30)
        try:
            while True:
                message = json.loads(self.socket.recv())
                if message.get("id") == self.next_id:
                    if message.get("type") == "error":
                        raise RuntimeError(f"{method}: {message.get('error')}: {message.get('message')}")
                    return message.get("result", {})
        except websocket.WebSocketTimeoutException:
            if reply_within is None:
                raise
            return None
        finally:
            self.socket.settimeout(30)

    def evaluate(self, expression, await_promise=False):
        result = self.call("script.evaluate", expression=f"(async () => JSON.stringify(await ({expression})))()",
                           target={"context": self.context}, awaitPromise=True)
        if result.get("type") == "exception":
            raise RuntimeError(f"page script failed: {result['exceptionDetails'].get('text')}")
        value = result["result"]
        return json.loads(value["value"]) if value.get("type") == "string" else None

    def navigate(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="none")

    def add_probe(self, source):
        self.call("script.addPreloadScript", functionDeclaration=f"() => {{ {source} }}", contexts=[self.context])

    def screenshot(self, clip=None):
        params = {"context": self.context}
        if clip:
            params["clip"] = {"type": "box", "x": clip[0], "y": clip[1], "width": clip[2], "height": clip[3]}
        data = base64.b64decode(self.call("browsingContext.captureScreenshot", **params)["data"])
        return Image.open(io.BytesIO(data)).convert("RGB")

    def press(self, x, y, button="left"):
        self.drag((x, y), None, button)

    def drag(self, start, end, button="left"):
        # Firefox answers once the events are dispatched; once in a full test run, under load, the
        # answer to a press did not come in 30 s. The tests look for what a press did on the page
        # (and fail there if it did nothing), so the answer is not waited for long.
        self.call("input.performActions", reply_within=5, context=self.context,
                  actions=[pointer_press(*start, button, end)])

    def close(self):
        if self.socket:
            with contextlib.suppress(Exception):
                if self.user_context:
                    self.call("browser.removeUserContext", reply_within=10, userContext=self.user_context)
                if not self.process:
                    self.call("session.end", reply_within=10)  # the shared browser takes the next test's
            with contextlib.suppress(Exception):
                self.socket.close()
        if self.process:
            stop(self.process)
        if self.profile:
            shutil.rmtree(self.profile, ignore_errors=True)


class WebKit:
    """WebKitGTK's MiniBrowser with one page, driven by WebKitWebDriver, in an Xvfb of its own.
    Never shared: a driver kept for many sessions saved under 0.1 s a page, and on a busy machine
    its update scenario then failed 1 run in 6 (the new service worker not taking over in 80 s),
    against none in 18 with a driver of its own."""
    name = "webkit"
    preloads = False  # WebDriver classic cannot add a script before the page's own
    buttons = ("left", "middle", "right")
    MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

    def __init__(self, width=1024, height=768, env=None, languages=None):
        """languages: the player's languages, most wanted first. WebKitGTK gives the page one, its
        process's locale (LC_MESSAGES), so only the first counts: ja_JP.UTF-8 for Japanese, else C.UTF-8."""
        if languages:
            locale = {"ja": "ja_JP.UTF-8"}.get(languages[0].split("-")[0], "C.UTF-8")
            env = dict(env or os.environ, LANG=locale, LC_ALL="", LC_MESSAGES="", LANGUAGE="")
        self.xvfb = self.driver = None
        self.session = None
        try:
            read, write = os.pipe()
            self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                          "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL,
                                         start_new_session=True)
            os.close(write)
            with os.fdopen(read) as displayfd:
                display = displayfd.readline().strip()
            port = free_port()
            self.base = f"http://127.0.0.1:{port}"
            self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}"],
                                           env=dict(env or os.environ, DISPLAY=":" + display),
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                           start_new_session=True)
            wait_until(lambda: self.ready(), 30, "WebKitWebDriver", 0.1)
            self.session = self.request("POST", "/session", {"capabilities": {"alwaysMatch": {
                "webkitgtk:browserOptions": {"binary": self.MINIBROWSER, "args": ["--automation"]}}}})["sessionId"]
            # The window's frame and toolbar are not the page's: the viewport is made the size asked.
            self.request("POST", f"/session/{self.session}/window/rect", {"width": width, "height": height})
            inner = self.evaluate("[innerWidth, innerHeight]")
            self.request("POST", f"/session/{self.session}/window/rect",
                         {"width": 2 * width - inner[0], "height": 2 * height - inner[1]})
        except BaseException:
            self.close()
            raise

    def ready(self):
        try:
            return self.request("GET", "/status", timeout=2) is not None
        except OSError:
            return False

    def request(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as answer:
                return json.load(answer)["value"]
        except urllib.error.HTTPError as error:
            raise RuntimeError(f"{method} {path}: {error.read().decode(errors='replace')}") from None

    def evaluate(self, expression, await_promise=False):
        value = self.request("POST", f"/session/{self.session}/execute/async", {"args": [], "script": f"""
          const done = arguments[arguments.length - 1];
          (async () => JSON.stringify({{value: await ({expression})}}))().then(done,
            (e) => done(JSON.stringify({{error: String(e && e.stack || e)}})));"""})
        result = json.loads(value)
        if "error" in result:
            raise RuntimeError(f"page script failed: {result['error']}")
        return result.get("value")

    def navigate(self, url):
        self.request("POST", f"/session/{self.session}/url", {"url": url})

    def screenshot(self, clip=None):
        data = base64.b64decode(self.request("GET", f"/session/{self.session}/screenshot"))
        image = Image.open(io.BytesIO(data)).convert("RGB")
        if clip:
            image = image.crop((clip[0], clip[1], clip[0] + clip[2], clip[1] + clip[3]))
        return image

    def press(self, x, y, button="left"):
        self.drag((x, y), None, button)

    def drag(self, start, end, button="left"):
        self.request("POST", f"/session/{self.session}/actions", {"actions": [pointer_press(*start, button, end)]})
        self.request("DELETE", f"/session/{self.session}/actions")

    def close(self):
        if self.session:
            with contextlib.suppress(Exception):
                self.request("DELETE", f"/session/{self.session}", timeout=10)
        for process in (self.driver, self.xvfb):
            if process:
                stop(process)


def pointer_press(x, y, button, end=None):
    """A W3C pointer action: the mouse moved to viewport point (x, y), a button pressed, moved to
    end (x, y) if given, and released."""
    move = lambda at: {"type": "pointerMove", "x": round(at[0]), "y": round(at[1]), "origin": "viewport"}
    return {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [move((x, y)), {"type": "pointerDown", "button": BUTTONS[button]},
                        *([move(end)] if end else []), {"type": "pointerUp", "button": BUTTONS[button]}]}


def stop(process):
    if process.poll() is None:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, 9)
        process.wait(timeout=10)


ENGINES = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}
SHARED_ENGINES = ("chromium", "firefox")  # those whose one browser can serve many test programs


def start_shared(engine, state):
    """Starts a browser of engine for many test programs to open their pages in, and leaves it
    running; writes what they need to reach it, and what stop_shared() ends, to the file state. A
    browser that an earlier run left there is ended first."""
    stop_shared(state)
    shared = ENGINES[engine].start_shared()
    shared["engine"] = engine
    partial = pathlib.Path(f"{state}.partial")
    partial.write_text(json.dumps(shared))
    partial.replace(state)


def stop_shared(state):
    """Ends the browser that start_shared() left running, if there is one, with its processes."""
    path = pathlib.Path(state)
    if not path.exists():
        return
    shared = json.loads(path.read_text())
    for pid in shared["pids"]:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(pid, 9)
    # Not this program's children: they are gone once the system has reaped them.
    wait_until(lambda: not any(alive(pid) for pid in shared["pids"]), 10, "the shared browser to end", 0.05)
    for folder in shared["folders"]:
        shutil.rmtree(folder, ignore_errors=True)
    path.unlink()


def alive(pid):
    """Whether pid still runs (a process ended but not yet reaped does not)."""
    try:
        return pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def shared_browser(engine):
    """The state of the browser of engine that the file PLOKPLOK_SHARED_BROWSER names, or None:
    without one, each page gets a browser of its own."""
    state = os.environ.get("PLOKPLOK_SHARED_BROWSER")
    if not state or not pathlib.Path(state).exists():
        return None
    shared = json.loads(pathlib.Path(state).read_text())
    if shared["engine"] != engine:
        raise RuntimeError(f"{state} holds a {shared['engine']} browser, not {engine}")
    return shared


if __name__ == "__main__":
    # browser.py start ENGINE STATE: a browser left running for the tests; browser.py stop STATE.
    if len(sys.argv) == 4 and sys.argv[1] == "start" and sys.argv[2] in SHARED_ENGINES:
        start_shared(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "stop":
        stop_shared(sys.argv[2])
    else:
        sys.exit(f"usage: {sys.argv[0]} start {{{','.join(SHARED_ENGINES)}}} STATE | stop STATE")
