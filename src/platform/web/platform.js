// The page side of the web backend: canvases, crisp text, the mouse queue, the cursor and sound.
// The C++ side calls these through EM_JS; nothing here knows the game.

// Runs after the page's start-up script (start.js), whose plokStart shows the field and says why
// the game cannot go on.

// The game's script names its wasm by the wasm's contents (see sw.js).
Module.locateFile = (path, prefix) => prefix + (path.endsWith(".wasm") ? "@PLOKPLOK_WASM@" : path);
Module.onAbort = (what) => plokStart.fail(what);

Module.plok = {
  surfaces: [null],  // index 0 is no surface
  inks: new Map(),   // font + "\n" + text -> the run's ink as a white mask on a canvas
  lines: new Map(),  // font -> its line metrics
  events: [],        // presses waiting for the game's loop: [button, x, y]
  form: null,        // the form's canvas, laid out for a field of fieldWidth x fieldHeight
  fieldWidth: 800,
  fieldHeight: 600,
  scale: 1,          // device pixels per field pixel of the form's canvas
  ratio: 1,          // the devicePixelRatio it was laid out for
  scaleChanged: false,
  cursor: null,      // the form's pointer image: {canvas, url, hotX, hotY, enlarged by factor}
  audio: null,       // the AudioContext, made once the first frame is drawn
  audioStalled: null, // the context, where it runs with its clock stopped
  resuming: null,    // its resume() while one is under way
  buffers: new Map(), // the game's sounds by name, ready to play
  playing: null,     // the buffer source that sounds now
  wake: null,        // ends the game's wait between ticks early, while it waits
  plainText: null,   // true where the browser tampers with read-back pixels (see ink)
  fieldPress: false, // the last press began on the field: its release is the game's too

  newCanvas(width, height) {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    return canvas;
  },

  adopt(canvas) {
    // Opaque, as a window or a bitmap is: a new surface is black.
    const context = canvas.getContext("2d", {alpha: false});
    context.imageSmoothingEnabled = false;
    this.surfaces.push({canvas, context});
    return this.surfaces.length - 1;
  },

  release(id) { this.surfaces[id] = null; },

  colour(rgb) { return "rgb(" + (rgb & 255) + "," + ((rgb >> 8) & 255) + "," + ((rgb >> 16) & 255) + ")"; },

  fill(id, left, top, right, bottom, rgb) {
    const s = this.surfaces[id];
    s.context.fillStyle = this.colour(rgb);
    s.context.fillRect(left, top, right - left, bottom - top);
  },

  font(px, family) { return px + 'px "' + family + '"'; },

  // The face's line metrics at a size, as whole pixels: the font's own ascent and descent.
  // Engines without TextMetrics.fontBoundingBox* (Firefox before 116) give them through the
  // page's layout: a line of the font is as high as they add up to, its baseline an ascent down.
  metrics(font) {
    let line = this.lines.get(font);
    if (line) return line;
    line = this.measureLine(font);
    if (document.fonts.check(font)) this.lines.set(font, line);  // not a fallback face's
    return line;
  },

  measureLine(font) {
    const c = this.measurer || (this.measurer = this.newCanvas(1, 1).getContext("2d"));
    c.font = font;
    const m = c.measureText("");
    if (m.fontBoundingBoxAscent !== undefined)
      return this.lineOf(m.fontBoundingBoxAscent, m.fontBoundingBoxDescent);
    const line = document.createElement("span"), baseline = document.createElement("span");
    line.style.font = font;
    line.style.lineHeight = "normal";
    line.style.position = "absolute";
    line.style.visibility = "hidden";
    line.style.whiteSpace = "pre";
    baseline.style.display = "inline-block";
    line.append(" ", baseline);
    document.body.append(line);
    const box = line.getBoundingClientRect(), base = baseline.getBoundingClientRect().bottom;
    line.remove();
    return this.lineOf(base - box.top, box.bottom - base);
  },

  lineOf(ascent, descent) {
    ascent = Math.ceil(ascent);
    return {ascent, height: ascent + Math.ceil(descent)};
  },

  measure(font, text) {
    const c = this.measurer || (this.measurer = this.newCanvas(1, 1).getContext("2d"));
    c.font = font;
    return Math.round(c.measureText(text).width);
  },

  // Whether the browser hands back the pixels a canvas holds. Privacy-hardened ones (Firefox's
  // resistFingerprinting, as in Tor and Mullvad Browser and LibreWolf; Brave) answer with noise:
  // a pattern of known pixels read back tells.
  readBackTrue() {
    const size = 64, c = this.newCanvas(size, size).getContext("2d", {willReadFrequently: true});
    const on = (x, y) => ((x * 7 + y * 13) % 5 < 2);
    c.fillStyle = "#000";
    c.fillRect(0, 0, size, size);
    c.fillStyle = "#fff";
    for (let y = 0; y < size; ++y) for (let x = 0; x < size; ++x) if (on(x, y)) c.fillRect(x, y, 1, 1);
    const p = c.getImageData(0, 0, size, size).data;
    for (let i = 0; i < p.length; i += 4) {
      const want = on((i >> 2) % size, Math.floor((i >> 2) / size)) ? 255 : 0;
      if (p[i] !== want || p[i + 1] !== want || p[i + 2] !== want || p[i + 3] !== 255) return false;
    }
    return true;
  },

  // A run of text as crisp ink: drawn once by the browser, then every pixel at least half
  // covered made fully white and the rest clear, so the run shows in exactly its colour, the way
  // the desktop builds draw unsmoothed glyphs.
  ink(font, text) {
    const key = font + "\n" + text;
    let ink = this.inks.get(key);
    if (ink) return ink;
    if (this.inks.size >= 128) this.inks.clear();
    const {ascent, height} = this.metrics(font);
    const width = Math.max(1, this.measure(font, text) + 2);  // room for a last glyph's overhang
    const canvas = this.newCanvas(width, height);
    const c = canvas.getContext("2d", {willReadFrequently: true});
    c.font = font;
    c.fillStyle = "#fff";
    c.fillText(text, 0, ascent);
    const image = c.getImageData(0, 0, width, height);
    const p = image.data;
    for (let i = 0; i < p.length; i += 4) {
      const on = p[i + 3] >= 128 ? 255 : 0;
      p[i] = p[i + 1] = p[i + 2] = 255;
      p[i + 3] = on;
    }
    c.putImageData(image, 0, 0);
    ink = {canvas, width, height};
    this.inks.set(key, ink);
    return ink;
  },

  // The run's ink in a colour, made once and never drawn on again: an engine may draw a canvas
  // source as it is when the page is painted, not as it was when drawn from (WebKitGTK 2.48, in
  // Debian 13, showed every run of a frame as the last one when they shared one scratch canvas).
  // A few colours a run: a figure fading in takes a new grey every tick.
  tinted(ink, rgb) {
    const tints = ink.tints || (ink.tints = new Map());
    let canvas = tints.get(rgb);
    if (canvas) return canvas;
    if (tints.size >= 4) tints.clear();
    canvas = this.newCanvas(ink.width, ink.height);
    const t = canvas.getContext("2d");
    t.drawImage(ink.canvas, 0, 0);
    t.globalCompositeOperation = "source-in";
    t.fillStyle = this.colour(rgb);
    t.fillRect(0, 0, ink.width, ink.height);
    tints.set(rgb, canvas);
    return canvas;
  },

  text(id, x, y, font, text, rgb, left, top, right, bottom, box) {
    if (this.plainText === null) this.plainText = !this.readBackTrue();
    const s = this.surfaces[id];
    const c = s.context;
    c.save();
    c.beginPath();
    c.rect(left, top, right - left, bottom - top);
    c.clip();
    if (this.plainText) {
      // The browser's own smoothed text, which needs no read-back: readable, if not crisp.
      const {ascent, height} = this.metrics(font);
      if (box >= 0) {
        c.fillStyle = this.colour(box);
        c.fillRect(x, y, this.measure(font, text), height);
      }
      c.font = font;
      c.fillStyle = this.colour(rgb);
      c.fillText(text, x, y + ascent);
      c.restore();
      return;
    }
    const ink = this.ink(font, text);
    if (box >= 0) {
      c.fillStyle = this.colour(box);
      c.fillRect(x, y, ink.width - 2, ink.height);
    }
    c.drawImage(this.tinted(ink, rgb), x, y);
    c.restore();
  },

  blit(target, source, x, y) { this.surfaces[target].context.drawImage(this.surfaces[source].canvas, x, y); },

  pixel(id, x, y) {
    const p = this.surfaces[id].context.getImageData(x, y, 1, 1).data;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  },

  // The field as large as the visible area leaves room for beside the notes, but never larger
  // than designed; its backing store at device pixels, so nothing the browser shows is
  // stretched. The notes go under the field, or beside it where that gives the field more room
  // (a phone turned sideways). Runs again whenever the window is resized or turned, and when the
  // game's loop finds the pixel ratio changed (a window dragged to another screen, a zoom),
  // which not every browser tells with an event.
  layout() {
    const canvas = this.form;
    const notes = document.getElementById("notes");
    const fit = (beside) => {
      document.body.classList.toggle("beside", beside);
      const style = getComputedStyle(notes);
      const across = beside ? notes.offsetWidth + parseFloat(style.marginLeft) + parseFloat(style.marginRight) : 0;
      const down = beside ? 0 : notes.offsetHeight;
      return Math.max(0.05, Math.min(1, (innerWidth - across) / this.fieldWidth, (innerHeight - down) / this.fieldHeight));
    };
    const under = fit(false), beside = fit(true);
    const field = beside > under + 1e-9 ? beside : under;
    if (field === under) fit(false);
    const ratio = this.ratio = window.devicePixelRatio || 1;
    const scale = field * ratio;
    const device = (length) => Math.ceil(length * scale - 1e-9);  // as the C++ side counts them
    for (const box of [canvas, document.getElementById("failure"), document.getElementById("loading")]) {
      box.style.width = device(this.fieldWidth) / ratio + "px";
      box.style.height = device(this.fieldHeight) / ratio + "px";
    }
    if (canvas.hidden) return;
    // Centring can put the canvas between device pixels (an odd window width): the browser would
    // resample it, and a press would land a pixel off. It is moved onto the nearest whole ones by
    // a relative offset, a part of the layout that every engine paints where it reports it
    // (Firefox rounds a box's layout position before it applies a transform: a translated canvas
    // was painted a pixel from where getBoundingClientRect put it). Layout positions are whole
    // multiples of an engine's layout unit (1/64 px in Chromium), which a device pixel at a ratio
    // such as 1.25 is not: what remains is taken up by a transform.
    canvas.style.left = canvas.style.top = canvas.style.transform = "";
    const snap = (v) => (Math.round(v * ratio) - v * ratio) / ratio;
    let box = canvas.getBoundingClientRect();
    canvas.style.left = snap(box.left) + "px";
    canvas.style.top = snap(box.top) + "px";
    box = canvas.getBoundingClientRect();
    if (snap(box.left) || snap(box.top)) canvas.style.transform = `translate(${snap(box.left)}px, ${snap(box.top)}px)`;
    if (scale !== this.scale) {
      this.scale = scale;
      this.scaleChanged = true;
    }
    if (this.cursor) this.showCursor();
  },

  // The pointer over the canvas: the cursor file with its hotspot (the hotspot is given again for
  // browsers that ignore the file's own), a plain crosshair where the image cannot be shown. On
  // a screen of two or more device pixels a CSS pixel the browser would smooth the image as it
  // enlarges it; it gets the image enlarged by the nearest whole factor instead, each pixel a
  // square of pixels.
  setCursor(canvas, url, hotX, hotY) {
    this.cursor = url ? {canvas, url, hotX, hotY, enlarged: new Map()} : null;
    if (url) this.showCursor(); else canvas.style.cursor = "default";
  },

  showCursor() {
    const cursor = this.cursor;
    const factor = Math.max(1, Math.round(window.devicePixelRatio || 1));
    const tail = " " + cursor.hotX + " " + cursor.hotY + ", crosshair";
    cursor.canvas.style.cursor = 'url("' + cursor.url + '")' + tail;
    if (factor === 1) return;
    const show = (png) => {
      if (this.cursor === cursor && Math.round(window.devicePixelRatio || 1) === factor)
        cursor.canvas.style.cursor = 'image-set(url("' + cursor.url + '") 1x, url("' + png + '") ' + factor + "x)" + tail;
    };
    if (cursor.enlarged.has(factor)) return show(cursor.enlarged.get(factor));
    const image = new Image();
    image.src = cursor.url;
    image.decode().then(() => {
      const large = this.newCanvas(image.naturalWidth * factor, image.naturalHeight * factor);
      const c = large.getContext("2d");
      c.imageSmoothingEnabled = false;
      c.drawImage(image, 0, 0, large.width, large.height);
      cursor.enlarged.set(factor, large.toDataURL("image/png"));
      show(cursor.enlarged.get(factor));
    }, () => {});  // a browser that cannot read the file keeps it as it is
  },

  // Whether the layout's scale changed since the last call; called by the game's loop.
  takeScaleChange() {
    if (this.form && (window.devicePixelRatio || 1) !== this.ratio) this.layout();
    const changed = this.scaleChanged;
    this.scaleChanged = false;
    return changed;
  },

  // The field pixel under a press: the canvas's own box on the page, sub-pixel offsets included.
  fieldPoint(canvas, e) {
    const box = canvas.getBoundingClientRect();
    const at = (offset, size, field) => Math.min(field - 1, Math.max(0, Math.floor(offset * field / size)));
    return [at(e.clientX - box.left, box.width, this.fieldWidth), at(e.clientY - box.top, box.height, this.fieldHeight)];
  },

  shoot(button, canvas, e) {
    e.preventDefault();
    this.fieldPress = true;
    this.events.push([button, ...this.fieldPoint(canvas, e)]);
    this.resumeAudio();
    // The game, waiting for its next tick, takes the press now: its sound starts in this task.
    if (this.wake) this.wake();
  },

  // The game's wait between ticks: ends after `ms`, or as soon as a press comes (answering 1).
  sleepOrPress(ms) {
    if (this.events.length > 0) return Promise.resolve(1);
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        this.wake = null;
        resolve(0);
      }, ms);
      this.wake = () => {
        clearTimeout(timer);
        this.wake = null;
        resolve(1);
      };
    });
  },

  // Every press of every button on the canvas is one shot, and so is every finger that touches
  // it, when it touches; the page does nothing else with them: no context menu, no middle-button
  // scrolling, no back or forward on the side buttons, no scrolling or zooming by touch. Players
  // move while they shoot: a press that began on the field is the game's wherever it is
  // released, until a press begins elsewhere.
  listen(canvas, fieldWidth, fieldHeight) {
    this.form = canvas;
    this.fieldWidth = fieldWidth;
    this.fieldHeight = fieldHeight;
    this.layout();
    addEventListener("resize", () => this.layout());
    // The mouse through mousedown: WebKit sends no pointerdown for the right button. A touch or a
    // pen through pointerdown, whose default action taken away means no mousedown follows.
    canvas.addEventListener("mousedown", (e) => this.shoot(e.button, canvas, e));
    canvas.addEventListener("pointerdown", (e) => {
      if (e.pointerType !== "mouse") this.shoot(0, canvas, e);
    });
    // Engines differ in which events of a gesture let sound start: each may ask.
    for (const kind of ["pointerup", "mouseup", "touchend", "click", "keydown"])
      addEventListener(kind, () => this.resumeAudio(), true);
    for (const kind of ["mouseup", "contextmenu", "auxclick", "touchstart", "touchmove", "touchend", "dblclick"])
      canvas.addEventListener(kind, (e) => e.preventDefault(), {passive: false});
    for (const kind of ["mousedown", "pointerdown"])
      addEventListener(kind, (e) => { if (e.target !== canvas) this.fieldPress = false; }, true);
    for (const kind of ["mouseup", "click", "auxclick", "contextmenu", "dblclick"])
      addEventListener(kind, (e) => { if (this.fieldPress) e.preventDefault(); }, {capture: true, passive: false});
    // Hidden, the page lets the sound device sleep; the next press wakes it.
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden" && this.audio && this.audio.state === "running") {
        this.stop();
        this.audio.suspend().catch(() => {});
      }
    });
  },

  // Browsers let sound start only in answer to a gesture. Asked while handling one, the context
  // runs at once; asked at any other moment, some (Firefox) leave the request pending until the
  // page is gone. So it is asked once at a time, and only while a gesture is being handled where
  // the browser can tell (navigator.userActivation); a press that did not count asks again.
  // Which events count differs: a mouse press is one, but a touch only as the finger lifts
  // (pointerup, touchend), so a touch's first sound starts then. Safari's context can also be
  // "interrupted" (a call, an app switch, a locked screen), and comes back the same way.
  //
  // Safari's context can come back "running" with its clock stopped, silent for good: after a
  // resume the clock is looked at again a quarter of a second later, and a context whose clock
  // has not moved is replaced by a new one at the next press (a press lets a new one run at
  // once). The decoded sounds are kept: a buffer plays in any context.
  resumeAudio() {
    if (this.audio && this.audioStalled && (!navigator.userActivation || navigator.userActivation.isActive)) {
      const stalled = this.audio;
      this.stop();
      this.audio = this.audioStalled = null;
      stalled.close().catch(() => {});
      this.startAudio();
    }
    const audio = this.audio;
    if (!audio || (audio.state !== "suspended" && audio.state !== "interrupted") || this.resuming) return;
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    this.resuming = audio.resume().then(() => {
      const clock = audio.currentTime, asked = performance.now();
      const look = () => {
        if (this.audio !== audio || audio.state !== "running") return;
        if (audio.currentTime !== clock) return;
        if (performance.now() - asked >= 250) this.audioStalled = audio; else setTimeout(look, 50);
      };
      setTimeout(look, 50);
    }).catch(() => {}).finally(() => { this.resuming = null; });
  },

  fail(reason) { plokStart.fail(reason); },

  // The first frame is drawn.
  show() { plokStart.showField(this.form, () => this.layout()); },

  // The context's outputLatency and baseLatency are never read: in Firefox with PulseAudio, reading
  // them while a sound plays can deadlock the page's process with the audio process for good.
  startAudio() {
    if (this.audio) return;
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      // "interactive": the shortest output buffer the browser will give (the default where set).
      this.audio = Context ? new Context({latencyHint: "interactive"}) : null;
    } catch (e) {
      this.audio = null;  // no sound device or no WebAudio: the game plays on silently
    }
  },

  // Keeps a sound the game computed (16-bit mono samples in the WebAssembly memory) as a buffer
  // ready to play: a buffer plays in any context, the one made later to replace a stalled one too.
  keepTone(name, samples, count, rate) {
    if (!this.audio) return;
    const buffer = this.audio.createBuffer(1, count, rate);
    const pcm = new Int16Array(HEAPU8.buffer, samples, count), out = buffer.getChannelData(0);
    for (let i = 0; i < count; ++i) out[i] = pcm[i] / 32768;
    this.buffers.set(name, buffer);
  },

  // Plays a kept sound; a sound still playing is cut off. False for a sound the page does not
  // have, or (noStop) while another plays.
  play(name, noStop) {
    if (!this.audio) return true;
    const buffer = this.buffers.get(name);
    if (!buffer || (noStop && this.playing)) return false;
    this.stop();
    const source = this.audio.createBufferSource();
    source.buffer = buffer;
    source.connect(this.audio.destination);
    source.onended = () => { if (this.playing === source) this.playing = null; };
    this.playing = source;
    source.start();
    return true;
  },

  stop() {
    if (!this.playing) return;
    const source = this.playing;
    this.playing = null;
    try { source.stop(); } catch (e) { /* already ended */ }
  },
};
plokStart.stopHooks.push(() => Module.plok.stop());
