// The functions the game's C++ side calls of its page script, and only these: each turns the
// WebAssembly's pointers and numbers into the script's values and calls its parts (drawing.js,
// input.js, sound.js, and start.js's Tr). Linked with --js-library.
mergeInto(LibraryManager.library, {
  // A string for the C++ side, in memory it frees.
  $plokNewString: function (text) {
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
  },
  $plokNewString__deps: ["malloc"],

  // Drawing and text.
  plok_new_surface: function (width, height) { return Module.plok.newSurface(width, height); },
  plok_release_surface: function (id) { Module.plok.release(id); },
  plok_resize_surface: function (id, width, height) { Module.plok.resize(id, width, height); },
  plok_fill: function (id, left, top, right, bottom, rgb) { Module.plok.fill(id, left, top, right, bottom, rgb); },
  plok_text: function (id, x, y, font, text, length, rgb, left, top, right, bottom, box) {
    Module.plok.text(id, x, y, UTF8ToString(font), UTF8ToString(text, length), rgb, left, top, right, bottom, box);
  },
  plok_measure: function (font, text, length) { return Module.plok.measure(UTF8ToString(font), UTF8ToString(text, length)); },
  plok_line_height: function (font) { return Module.plok.lineHeight(UTF8ToString(font)); },
  plok_blit: function (target, source, x, y) { Module.plok.blit(target, source, x, y); },
  plok_pixel: function (id, x, y) { return Module.plok.pixel(id, x, y); },
  // Sleeps (Asyncify) until the face is there or cannot be: 1 when it is.
  plok_load_face: function (font, text) {
    return Asyncify.handleAsync(async () => (await Module.plok.loadFace(UTF8ToString(font), UTF8ToString(text))) ? 1 : 0);
  },
  plok_face_draws: function (family, px, character) { return Module.plok.faceDraws(UTF8ToString(family), px, character) ? 1 : 0; },
  plok_data_url: function (bytes, length, type) {
    return plokNewString(Module.plok.dataUrl(HEAPU8.subarray(bytes, bytes + length), UTF8ToString(type)));
  },
  plok_data_url__deps: ["$plokNewString"],

  // The form, its layout and the presses on it.
  plok_open_form_canvas: function (name, caption, width, height) {
    return Module.plok.openForm(UTF8ToString(name), UTF8ToString(caption), width, height);
  },
  plok_display_scale: function () { return Module.plok.displayScale(); },
  plok_scale_changed: function () { return Module.plok.takeScaleChange() ? 1 : 0; },
  plok_set_cursor: function (id, url, hotX, hotY) { Module.plok.setCursor(id, UTF8ToString(url), hotX, hotY); },
  // The first press waiting, as three ints at `event`: 0 when none waits.
  plok_take_event: function (event) {
    const e = Module.plok.takeEvent();
    if (!e) return 0;
    HEAP32.set(e, event >> 2);
    return 1;
  },
  plok_events_waiting: function () { return Module.plok.eventsWaiting(); },
  // Sleeps (Asyncify) until `ms` have passed or a press comes: 1 for a press.
  plok_sleep_or_press: function (ms) { return Asyncify.handleAsync(() => Module.plok.sleepOrPress(ms)); },
  plok_show_form: function () { Module.plok.show(); },
  plok_show_error: function (message) { Module.plok.fail(UTF8ToString(message)); },

  // Sound.
  plok_start_audio: function () { Module.plok.startAudio(); },
  plok_keep_tone: function (name, samples, count, rate) {
    Module.plok.keepTone(UTF8ToString(name), HEAP16.subarray(samples >> 1, (samples >> 1) + count), rate);
  },
  plok_play: function (name, noStop) { return Module.plok.play(UTF8ToString(name), noStop !== 0) ? 1 : 0; },
  plok_stop_sound: function () { Module.plok.stop(); },
  plok_audio_running: function () { return Module.plok.audioRunning() ? 1 : 0; },

  // The page's translation, in the language the page speaks.
  plok_translate: function (message) { return plokNewString(Tr(UTF8ToString(message))); },
  plok_translate__deps: ["$plokNewString"],
});
