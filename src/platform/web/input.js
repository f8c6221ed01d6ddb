// The game's script: the form's canvas on the page (its layout at the screen's scale and the
// pointer over it) and the presses on it, queued for the game's loop.

Object.assign(Module.plok, {
  events: [],        // presses waiting for the game's loop: [button, x, y]
  form: null,        // the form's canvas, laid out for a field of fieldWidth x fieldHeight
  fieldWidth: 800,
  fieldHeight: 600,
  scale: 1,          // device pixels per field pixel of the form's canvas
  ratio: 1,          // the devicePixelRatio it was laid out for
  scaleChanged: false,
  cursor: null,      // the form's pointer image: {canvas, url, hotX, hotY, enlarged by factor}
  wake: null,        // ends the game's wait between ticks early, while it waits
  fieldPress: false, // the last press began on the field: its release is the game's too

  // The page's <canvas> with the form's name as its id (index.html has it, so the page is laid
  // out before the program loads), or a new one at the end of the page. Lays it out for a field
  // of width x height, titles the page and starts listening for presses; answers its surface.
  openForm(name, caption, width, height) {
    let canvas = document.getElementById(name);
    if (!canvas) {
      canvas = document.createElement("canvas");
      canvas.id = name;
      document.body.appendChild(canvas);
    }
    document.title = caption;
    this.listen(canvas, width, height);
    return this.adopt(canvas);
  },

  // The display scale the page's layout asks for now.
  displayScale() { return this.scale; },

  // The first press waiting for the game's loop, [button, x, y], or undefined.
  takeEvent() { return this.events.shift(); },

  eventsWaiting() { return this.events.length; },

  // The first frame is drawn.
  show() { plokStart.showField(this.form, () => this.layout()); },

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

  // The pointer over a surface's canvas: the cursor file with its hotspot (the hotspot is given again for
  // browsers that ignore the file's own), a plain crosshair where the image cannot be shown. On
  // a screen of two or more device pixels a CSS pixel the browser would smooth the image as it
  // enlarges it; it gets the image enlarged by the nearest whole factor instead, each pixel a
  // square of pixels.
  setCursor(id, url, hotX, hotY) {
    const canvas = this.surfaces[id].canvas;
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
  },
});
