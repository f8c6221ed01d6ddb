// Window-manager hints that SDL does not set itself.
#pragma once

struct SDL_Window;

namespace vcl {

// Asks an X11 window manager to offer only moving, minimizing (if Minimize) and closing, with a
// title bar, border and system menu. Does nothing on other video drivers.
void OfferOnlyMinimizeAndClose(SDL_Window* Window, bool Minimize);

}  // namespace vcl
