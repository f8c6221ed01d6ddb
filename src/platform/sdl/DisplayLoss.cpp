#include "platform/sdl/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>
#include <wayland-client-core.h>

#include <cstdio>
#include <cstring>

#include "platform/Messages.h"

namespace vcl {

namespace {
wl_display* waylandDisplay = nullptr;
// Written out when the display is lost, where nothing may be allocated: made beforehand.
char lossMessage[512] = "plokplok: the display was lost; the game ends\n";

int OnXConnectionBroken(Display*) { EndOnDisplayLoss(); }
}  // namespace

void WatchForDisplayLoss(SDL_Window* Window) {
  std::snprintf(lossMessage, sizeof lossMessage, "plokplok: %s\n", Tr("the display was lost; the game ends").c_str());
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(Window, &info)) return;
  if (info.subsystem == SDL_SYSWM_X11) XSetIOErrorHandler(OnXConnectionBroken);
  if (info.subsystem == SDL_SYSWM_WAYLAND) waylandDisplay = info.info.wl.display;
}

bool DisplayConnectionFailed() { return waylandDisplay != nullptr && wl_display_get_error(waylandDisplay) != 0; }

void EndOnDisplayLoss() {
  // write(2) and _exit(2): safe wherever the loss is noticed, inside Xlib's handler included.
  [[maybe_unused]] const auto written = write(STDERR_FILENO, lossMessage, std::strlen(lossMessage));
  _exit(1);
}

}  // namespace vcl
