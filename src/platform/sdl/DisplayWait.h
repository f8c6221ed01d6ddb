// Waiting on the display connection itself, so that the wait between ticks ends the moment the
// player presses a button: one wake-up a tick, as a plain sleep has, to the nanosecond.
#pragma once

#include <chrono>
#include <cstdint>

struct SDL_Window;

namespace vcl {

// Remembers the display connection of Window, the game's one window (X11 or Wayland).
void WatchDisplayInput(SDL_Window* Window);

enum class TDisplayWait : std::uint8_t { Input, TimeUp, Unavailable };
// Waits until the display connection has something to read (or Xlib holds events already read),
// or until the deadline. Unavailable when there is no connection to wait on (SDL's offscreen
// driver): the caller sleeps instead.
TDisplayWait WaitForDisplayInput(std::chrono::steady_clock::time_point Deadline);

}  // namespace vcl
