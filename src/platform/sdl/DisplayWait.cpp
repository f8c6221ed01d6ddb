#include "platform/sdl/DisplayWait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <wayland-client-core.h>

namespace vcl {

namespace {
Display* x11Display = nullptr;
int connection = -1;
}  // namespace

void WatchDisplayInput(SDL_Window* Window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(Window, &info)) return;
  if (info.subsystem == SDL_SYSWM_X11) {
    x11Display = info.info.x11.display;
    connection = ConnectionNumber(x11Display);
  } else if (info.subsystem == SDL_SYSWM_WAYLAND) {
    connection = wl_display_get_fd(info.info.wl.display);
  }
}

TDisplayWait WaitForDisplayInput(std::chrono::steady_clock::time_point Deadline) {
  if (connection < 0) return TDisplayWait::Unavailable;
  // Events that Xlib read while answering a request wait in its queue, not on the socket.
  if (x11Display != nullptr && XEventsQueued(x11Display, QueuedAlready) > 0) return TDisplayWait::Input;
  const auto left = Deadline - std::chrono::steady_clock::now();
  if (left.count() <= 0) return TDisplayWait::TimeUp;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  const timespec timeout{static_cast<time_t>(seconds.count()), static_cast<long>((left - seconds).count())};
  pollfd wanted{connection, POLLIN, 0};
  // An interrupted wait counts as input: the caller looks at the queue and waits again.
  return ppoll(&wanted, 1, &timeout, nullptr) == 0 ? TDisplayWait::TimeUp : TDisplayWait::Input;
}

}  // namespace vcl
