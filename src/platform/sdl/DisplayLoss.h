// A display that goes away under the game (the X server ends, the compositor quits) ends it.
#pragma once

struct SDL_Window;

namespace vcl {

// Watches the display connection of Window, the game's one window. When X11 reports the
// connection broken, the game says so in one line and ends with status 1 at once: nothing may
// touch the dead connection again, and Xlib's own handler would leave a process spinning on it.
void WatchForDisplayLoss(SDL_Window* Window);
// True when the watched window's Wayland connection has failed; SDL reports that as a quit.
bool DisplayConnectionFailed();
// Says in one line that the display was lost and ends the process with status 1, running no
// destructor that could touch the dead connection.
[[noreturn]] void EndOnDisplayLoss();

}  // namespace vcl
