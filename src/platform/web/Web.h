// The web backend's side of the interface's opaque handles; the page script's functions are in
// PageScript.h.
#pragma once

#include <emscripten.h>

#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/web/PageScript.h"

namespace vcl {

// A <canvas> in the page script's table of surfaces (drawing.js); Id indexes it.
struct TNativeSurface {
  int Id = 0;
  int Width = 0;
  int Height = 0;
};

// A cursor file as a data: URL, for a CSS cursor.
struct TNativeCursor {
  std::string Url;
};

// A press of a mouse button on the form's canvas, as the page script queued it.
struct TNativeEvent {
  int Button = 0;  // MouseEvent.button: 0 left, 1 middle, 2 right, 3 back, 4 forward
  int X = 0;
  int Y = 0;
};

}  // namespace vcl
