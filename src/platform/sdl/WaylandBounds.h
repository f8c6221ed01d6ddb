// How large the Wayland compositor would let a new window be, as it says before the window is
// shown (xdg-shell's configure bounds, version 4 on): the output less its panels, in logical
// pixels. Asked on a connection of its own with a surface that is never shown, before the game's
// window exists, whose size depends on it.
#pragma once

#include <chrono>
#include <optional>

namespace vcl {

struct TWindowBounds {
  int Width = 0, Height = 0;
};

// The bounds of the compositor named by WAYLAND_DISPLAY; nullopt where it has no xdg-shell 4,
// sends none (or 0 x 0, "unknown"), or does not answer within Limit.
std::optional<TWindowBounds> WaylandWindowBounds(std::chrono::milliseconds Limit = std::chrono::milliseconds(500));

}  // namespace vcl
