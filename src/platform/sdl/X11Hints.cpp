#include "platform/sdl/X11Hints.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace vcl {

void OfferOnlyMinimizeAndClose(SDL_Window* Window, bool Minimize) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(Window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // The Motif hints, the one way an X client tells the window manager which buttons to offer:
  // items of the property's longs, so of that type.
  enum : unsigned long {  // NOLINT(performance-enum-size)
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

namespace {
// The window's X11 display and id; false when it is not an X11 window.
bool X11Window(SDL_Window* window, Display*& display, Window& id) {
  // Both outputs are left as they were when the answer is false, so callers use them only after
  // true.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  id = info.info.x11.window;
  return true;
}
}  // namespace

void TagX11StartupId(SDL_Window* Window, const std::string& Id) {
  Display* display = nullptr;
  ::Window window = 0;
  if (Id.empty() || !X11Window(Window, display, window)) return;
  // Format 8 makes the count one of bytes, so the id needs no closing nul. The property goes out
  // on the same connection as SDL's later request to map the window, and the server handles them
  // in that order.
  XChangeProperty(display, window, XInternAtom(display, "_NET_STARTUP_ID", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Id.data()), static_cast<int>(Id.size()));
}

std::string StartupRemoveMessage(const std::string& Id) {
  // A value with a space, a quote or a backslash is quoted, its quotes and backslashes escaped.
  std::string value;
  // Escaping below needs no check of this flag, because a quote or a backslash also sets it. The
  // id a b"c becomes remove: ID="a b\"c", while abc stays remove: ID=abc.
  const bool quoted = Id.find_first_of(" \"\\") != std::string::npos;
  for (const char c : Id) {
    if (c == '"' || c == '\\') value += '\\';
    value += c;
  }
  return "remove: ID=" + (quoted ? "\"" + value + "\"" : value);
}

void EndX11Startup(SDL_Window* Window, const std::string& Id) {
  Display* display = nullptr;
  ::Window window = 0;
  if (Id.empty() || !X11Window(Window, display, window)) return;
  // Sent to the root window 20 bytes at a time, the first piece marked as the beginning, the
  // message's closing nul byte included, from a window made only to carry it, as the protocol
  // asks: never mapped, gone once the message is.
  const std::string message = StartupRemoveMessage(Id);
  const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False),
             more = XInternAtom(display, "_NET_STARTUP_INFO", False);
  const ::Window root = DefaultRootWindow(display);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  const ::Window carrier = XCreateWindow(display, root, -100, -100, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                         CWOverrideRedirect, &attributes);
  for (std::size_t at = 0; at <= message.size(); at += 20) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = carrier;
    event.xclient.message_type = at == 0 ? begin : more;
    event.xclient.format = 8;
    for (std::size_t i = 0; i < 20 && at + i < message.size(); ++i) event.xclient.data.b[i] = message[at + i];
    XSendEvent(display, root, False, PropertyChangeMask, &event);
  }
  XDestroyWindow(display, carrier);
  XFlush(display);
}

bool SetX11WindowIcons(SDL_Window* Window, const std::vector<TArgbImage>& Images) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(Window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // Each image as its width, its height and its pixels, one to a 32-bit item (a long to Xlib).
  std::vector<unsigned long> items;
  // The images follow one another with no separator, so a reader finds the next one from the width
  // and height alone. Pixels must therefore hold exactly Width times Height values; a 16 x 16
  // image takes 258 items.
  for (const auto& image : Images) {
    items.push_back(static_cast<unsigned long>(image.Width));
    items.push_back(static_cast<unsigned long>(image.Height));
    items.insert(items.end(), image.Pixels.begin(), image.Pixels.end());
  }
  Display* display = info.info.x11.display;
  XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
  XFlush(display);
  return true;
}

}  // namespace vcl

namespace vcl {

double ScaleFromResources(const char* Resources) {
  if (Resources == nullptr) return 1.0;
  // Xlib wants the resource manager initialized before its other functions are used; calling this
  // again does no harm.
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(Resources);
  if (database == nullptr) return 1.0;
  char* type = nullptr;
  XrmValue value{};
  double dpi = 0;
  // The value points into the database, so it is turned into a number before the database is
  // destroyed. A missing entry or text that is no number leaves dpi at 0, which ends as a scale of
  // 1.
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
  // Xlib owns this string and read it when the display was opened, so a later change of the
  // desktop's setting does not show here. It is null when the server has no such property, which
  // gives 1.
  return ScaleFromResources(XResourceManagerString(info.info.x11.display));
}

TFrameAddition X11FrameAddition(SDL_Window* Window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(Window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  Display* display = info.info.x11.display;
  const ::Window window = info.info.x11.window;
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  // The window manager listens on the root window with these masks, so the request names our
  // window in the event but is sent to the root.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(display);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  // The answer arrives as a property on our window, so it is polled for. The body runs before the
  // clock is checked, which means at least one look is taken, and a property already there is
  // accepted at once.
  do {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
      TFrameAddition added;
      // Anything but four 32-bit items is freed and the wait goes on. Sides of 1, 1, 30 and 1 add
      // 2 across and 31 down. They are read as longs, as Xlib delivers format 32.
      if (format == 32 && count == 4) {
        const auto* sides = reinterpret_cast<const long*>(data);  // left, right, top, bottom
        added = {static_cast<int>(sides[0] + sides[1]), static_cast<int>(sides[2] + sides[3])};
      }
      // Xlib allocated the data, so it is freed on both paths, after the sums have been copied
      // into added.
      XFree(data);
      if (format == 32 && count == 4) return added;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
  return {};
}

}  // namespace vcl
