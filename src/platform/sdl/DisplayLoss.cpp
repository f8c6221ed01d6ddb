#include "platform/sdl/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>
#include <wayland-client-core.h>

#include <cstring>

namespace vcl {

namespace {
wl_display* waylandDisplay = nullptr;

int OnXConnectionBroken(Display*) { EndOnDisplayLoss(); }
}  // namespace

void WatchForDisplayLoss(SDL_Window* Window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(Window, &info)) return;
  if (info.subsystem == SDL_SYSWM_X11) XSetIOErrorHandler(OnXConnectionBroken);
  if (info.subsystem == SDL_SYSWM_WAYLAND) waylandDisplay = info.info.wl.display;
}

bool DisplayConnectionFailed() { return waylandDisplay != nullptr && wl_display_get_error(waylandDisplay) != 0; }

void EndOnDisplayLoss() {
  // write(2) and _exit(2): safe wherever the loss is noticed, inside Xlib's handler included.
  const char message[] = "plokplok: the display was lost; the game ends\n";
  [[maybe_unused]] const auto written = write(STDERR_FILENO, message, std::strlen(message));
  _exit(1);
}

}  // namespace vcl
