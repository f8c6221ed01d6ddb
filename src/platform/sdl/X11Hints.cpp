#include "platform/sdl/X11Hints.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xresource.h>

#include <cstdlib>

namespace vcl {

void OfferOnlyMinimizeAndClose(SDL_Window* Window, bool Minimize) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(Window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // The Motif hints, the one way an X client tells the window manager which buttons to offer.
  enum : unsigned long {
    HintsFunctions = 1, HintsDecorations = 2,
    FuncMove = 4, FuncMinimize = 8, FuncClose = 32,
    DecorBorder = 2, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32,
  };
  const unsigned long hints[5] = {
      HintsFunctions | HintsDecorations,
      FuncMove | FuncClose | (Minimize ? FuncMinimize : 0UL),
      DecorBorder | DecorTitle | DecorMenu | (Minimize ? DecorMinimize : 0UL),
      0, 0};
  Display* display = info.info.x11.display;
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, info.info.x11.window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
  XFlush(display);
}

}  // namespace vcl

namespace vcl {

double ScaleFromResources(const char* Resources) {
  if (Resources == nullptr) return 1.0;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(Resources);
  if (database == nullptr) return 1.0;
  char* type = nullptr;
  XrmValue value{};
  double dpi = 0;
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr)
    dpi = std::strtod(value.addr, nullptr);
  XrmDestroyDatabase(database);
  // Beyond 10x is no screen's but a typo's.
  return dpi > 96.0 && dpi <= 960.0 ? dpi / 96.0 : 1.0;
}

double X11DisplayScale(SDL_Window* Window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(Window, &info) || info.subsystem != SDL_SYSWM_X11) return 1.0;
  return ScaleFromResources(XResourceManagerString(info.info.x11.display));
}

}  // namespace vcl
