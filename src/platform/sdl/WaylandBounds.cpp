/*
 * Learns the window bounds by opening a private connection, creating a toplevel that never gets a
 * buffer and reading the events sent in answer. Two waits share one deadline: the first ends when
 * the compositor's globals are listed, the second at the surface's first configure. The listeners
 * record what arrives in a TProbe on the stack of WaylandWindowBounds, and run on the calling
 * thread inside DispatchUntil.
 */
#include "platform/sdl/WaylandBounds.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "xdg-shell-client-protocol.h"

namespace vcl {

namespace {
// What the compositor has said so far.
struct TProbe {
  wl_compositor* Compositor = nullptr;
  xdg_wm_base* Shell = nullptr;
  // DispatchUntil watches these by reference, so a listener that sets one ends the wait in
  // progress.
  bool Synced = false, Configured = false;
  TWindowBounds Bounds;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto& probe = *static_cast<TProbe*>(data);
  // The null checks keep the first global of each kind: binding a second would lose the only
  // pointer to the first. A shell offered at version 6 is still bound as 4.
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && probe.Compositor == nullptr)
    probe.Compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
  // Bounds came with version 4; only they are asked for.
  else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && version >= 4 && probe.Shell == nullptr)
    probe.Shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 4));
}
// Ignored events need a function too, since libwayland aborts on a null listener entry.
void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener{OnGlobal, OnGlobalRemoved};

void OnSynced(void* data, wl_callback*, uint32_t) { static_cast<TProbe*>(data)->Synced = true; }
const wl_callback_listener syncListener{OnSynced};

void OnPing(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener shellListener{OnPing};

void OnSurfaceConfigure(void* data, xdg_surface*, uint32_t) { static_cast<TProbe*>(data)->Configured = true; }
const xdg_surface_listener surfaceListener{OnSurfaceConfigure};

void OnToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void OnToplevelClose(void*, xdg_toplevel*) {}
// Sent before the configure it belongs to.
void OnBounds(void* data, xdg_toplevel*, int32_t width, int32_t height) {
  static_cast<TProbe*>(data)->Bounds = {width, height};
}
void OnCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener toplevelListener{OnToplevelConfigure, OnToplevelClose, OnBounds, OnCapabilities};

// Reads and handles the compositor's events until done is set; false where the connection fails
// or the deadline passes first. A compositor that hangs never holds the game's start long.
bool DispatchUntil(wl_display* display, const bool& done, std::chrono::steady_clock::time_point deadline) {
  // Each successful prepare_read must be paired with a read or a cancel, hence the cancel before
  // every return that comes ahead of the read.
  for (;;) {
    // Whatever has come is handled first; only then is done asked, and the socket read.
    while (wl_display_prepare_read(display) != 0)
      if (wl_display_dispatch_pending(display) < 0) return false;
    if (done) {
      wl_display_cancel_read(display);
      return true;
    }
    // EAGAIN means only that the socket's buffer is full; what is unsent stays queued for a later
    // round.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display);
      return false;
    }
    // Worked out anew each round, so unrelated events don't prolong the wait: with a limit of 500
    // ms, an event at 120 ms leaves 380. A negative timeout would make poll wait forever, so zero
    // or less ends here.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
      wl_display_cancel_read(display);
      return false;
    }
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) return false;
  }
}
}  // namespace

std::optional<TWindowBounds> WaylandWindowBounds(std::chrono::milliseconds Limit) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + Limit;
  TProbe probe;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, &probe);
  // Requests are answered in order, so this callback fires after the globals present at the start
  // have been announced.
  wl_callback* sync = wl_display_sync(display);
  wl_callback_add_listener(sync, &syncListener, &probe);
  const bool listed = DispatchUntil(display, probe.Synced, deadline);
  wl_callback_destroy(sync);
  std::optional<TWindowBounds> bounds;
  if (listed && probe.Compositor != nullptr && probe.Shell != nullptr) {
    xdg_wm_base_add_listener(probe.Shell, &shellListener, nullptr);
    // A toplevel with no buffer is never shown; its first commit asks for its first configure.
    wl_surface* surface = wl_compositor_create_surface(probe.Compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(probe.Shell, surface);
    xdg_surface_add_listener(shellSurface, &surfaceListener, &probe);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, &probe);
    wl_surface_commit(surface);
    // A configure that came without bounds leaves them at 0 x 0, which gives nullopt.
    if (DispatchUntil(display, probe.Configured, deadline) && probe.Bounds.Width > 0 && probe.Bounds.Height > 0)
      bounds = probe.Bounds;
    // The role object goes before its xdg_surface, and that before the wl_surface, as xdg-shell
    // requires.
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(shellSurface);
    wl_surface_destroy(surface);
  }
  // Either may be bound without the other, so each is checked by itself.
  if (probe.Shell != nullptr) xdg_wm_base_destroy(probe.Shell);
  if (probe.Compositor != nullptr) wl_compositor_destroy(probe.Compositor);
  wl_registry_destroy(registry);
  wl_display_flush(display);
  wl_display_disconnect(display);
  return bounds;
}

}  // namespace vcl
