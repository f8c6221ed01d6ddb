// Window-manager hints that SDL does not set itself.
#pragma once

#include <string>
#include <vector>

#include "platform/CursorFile.h"

struct SDL_Window;

namespace vcl {

// Asks an X11 window manager to offer only moving, minimizing (if Minimize) and closing, with a
// title bar, border and system menu. Does nothing on other video drivers.
void OfferOnlyMinimizeAndClose(SDL_Window* Window, bool Minimize);

// Gives an X11 window every size of its icon (_NET_WM_ICON), so that the window manager, the
// task bar and the task switcher each take the one they draw at, not one enlarged or reduced.
// Answers false when the window is not an X11 one.
bool SetX11WindowIcons(SDL_Window* Window, const std::vector<TArgbImage>& Images);

// The launcher's startup notification on X11, which SDL 2.26 leaves open (it completes Wayland's
// activation itself): the window carries the launch's id (_NET_STARTUP_ID) before it is mapped,
// so that the window manager ties it to its launch, and once it is shown a "remove" message ends
// the launcher's busy feedback. Do nothing where the id is empty or the window is not an X11 one.
void TagX11StartupId(SDL_Window* Window, const std::string& Id);
void EndX11Startup(SDL_Window* Window, const std::string& Id);
// The "remove" message for the id, as the startup-notification protocol writes it.
std::string StartupRemoveMessage(const std::string& Id);

// The scale the desktop asks X11 programs to draw at, read as GTK and Qt read it: Xft.dpi in the
// server's resource database over 96. 1 when it is unset, below 96 (the field is never drawn
// smaller than designed) or the window is not an X11 one.
double X11DisplayScale(SDL_Window* Window);
// The same from the text of a resource database (RESOURCE_MANAGER); what X11DisplayScale reads.
double ScaleFromResources(const char* Resources);

// How much the window manager's frame adds to the not yet mapped window, across and down, as it
// answers _NET_REQUEST_FRAME_EXTENTS within a fifth of a second; nothing where no window manager
// answers (none runs, or the window is not an X11 one).
struct TFrameAddition {
  int Width = 0, Height = 0;
};
TFrameAddition X11FrameAddition(SDL_Window* Window);

}  // namespace vcl
