// The game's script, first part: where its wasm is, what an abort says, and the object the
// page's parts fill (drawing.js, input.js, sound.js). The C++ side calls it only through the
// functions of library.js. Runs after the page's start-up script (start.js), whose plokStart
// shows the field and says why the game cannot go on.

// The game's script names its wasm by the wasm's contents (see sw.js).
Module.locateFile = (path, prefix) => prefix + (path.endsWith(".wasm") ? "@PLOKPLOK_WASM@" : path);
Module.onAbort = (what) => plokStart.fail(what);

Module.plok = {
  // A message of the game's that stops it: on the console and in the field's place.
  fail(text) {
    console.error(text);
    plokStart.fail(text);
  },
};
