// The game's script: its surfaces (canvases the C++ side names by number) and its text, drawn
// by the browser in the shipped face and made crisp as the desktop builds draw it.

Object.assign(Module.plok, {
  surfaces: [null],  // index 0 is no surface
  inks: new Map(),   // font + "\n" + text -> the run's ink as a white mask on a canvas
  lines: new Map(),  // font -> its line metrics
  plainText: null,   // true where the browser tampers with read-back pixels (see ink)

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

  // A context to measure text with, each caller setting its font.
  measuring() { return this.measurer || (this.measurer = this.newCanvas(1, 1).getContext("2d")); },

  measureLine(font) {
    const c = this.measuring();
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
    const c = this.measuring();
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

  // A new surface of its own canvas, answered by its number.
  newSurface(width, height) { return this.adopt(this.newCanvas(width, height)); },

  resize(id, width, height) {
    const s = this.surfaces[id];
    s.canvas.width = width;
    s.canvas.height = height;
    s.context.imageSmoothingEnabled = false;
  },

  lineHeight(font) { return this.metrics(font).height; },

  // Waits until the browser has the face with every character of the text, or knows it cannot
  // have it: true when the face is there.
  async loadFace(font, text) {
    try {
      const faces = await document.fonts.load(font, text);
      return faces.length > 0 && faces.every((face) => face.status === "loaded");
    } catch (e) {
      return false;
    }
  },

  // Whether the face draws the character itself: a character the face lacks falls back to the
  // next family, and two fallbacks of different widths give it away.
  faceDraws(family, px, character) {
    const c = this.measuring();
    const widths = ["monospace", "serif"].map((fallback) => {
      c.font = px + 'px "' + family + '", ' + fallback;
      return c.measureText(String.fromCodePoint(character)).width;
    });
    return widths[0] === widths[1];
  },

  // A file's bytes as a data: URL (the cursor's).
  dataUrl(bytes, type) {
    let binary = "";
    for (let i = 0; i < bytes.length; ++i) binary += String.fromCharCode(bytes[i]);
    return "data:" + type + ";base64," + btoa(binary);
  },
});
