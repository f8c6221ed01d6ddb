// The display scale on Windows: the process is per-monitor DPI aware (its manifest says so), so
// every window is in device pixels and Windows tells it when it comes to a monitor of another
// DPI. The calls that came with per-monitor DPI (Windows 10) are looked up at run time, so the
// program still starts where they are missing, at the system DPI.
#pragma once

#include "platform/win32/Win32.h"

namespace vcl {

// Makes sure the process is DPI aware: per-monitor from the manifest where Windows reads it,
// else the system DPI (SetProcessDPIAware), never stretched as a bitmap.
void BecomeDpiAware();
// The DPI of the monitor the window is on (96 is 100 %).
UINT WindowDpi(HWND Window);
// The outer size of a window of that style whose client area is Width x Height at Dpi.
SIZE OuterSize(int Width, int Height, ::DWORD Style, UINT Dpi);
// The outer top-left corner At, moved up and left only as far as it must to keep a window of
// Size inside Work (and down and right where it would start above or left of it).
POINT FitInside(const RECT& Work, POINT At, SIZE Size);
// The work area (the screen less the taskbar) of the monitor nearest to Point. Tests put a
// stand-in here for monitors Wine does not have.
extern RECT (*WorkAreaAt)(POINT Point);

}  // namespace vcl
