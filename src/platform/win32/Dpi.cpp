/*
 * Works out a window's DPI, outer size and place on its monitor. Newer user32 functions are looked
 * up by name at each use, and older calls take over where the lookup or the call fails.
 */
#include "platform/win32/Dpi.h"

#include <algorithm>

namespace vcl {

namespace {
// Where user32 has it (Windows 10 1607 and later, Wine), the function of that name.
template <class TFunction>
TFunction* User32(const char* name) {
  // Null where user32 lacks the name, so callers test it before calling.
  return reinterpret_cast<TFunction*>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}
}  // namespace

void BecomeDpiAware() {
  using TGetContext = DPI_AWARENESS_CONTEXT WINAPI();
  using TAwareness = DPI_AWARENESS WINAPI(DPI_AWARENESS_CONTEXT);
  auto* getContext = User32<TGetContext>("GetThreadDpiAwarenessContext");
  auto* awareness = User32<TAwareness>("GetAwarenessFromDpiAwarenessContext");
  // An awareness already in force is kept; the system-wide one is only the fallback.
  if (getContext && awareness && awareness(getContext()) != DPI_AWARENESS_UNAWARE) return;
  SetProcessDPIAware();
}

UINT WindowDpi(HWND Window) {
  if (auto* forWindow = User32<UINT WINAPI(HWND)>("GetDpiForWindow")) {
    // A DPI of 0 means the call failed, so the device context is asked instead.
    if (const UINT dpi = forWindow(Window)) return dpi;
  }
  ::HDC dc = GetDC(Window);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(Window, dc);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

SIZE OuterSize(int Width, int Height, ::DWORD Style, UINT Dpi) {
  RECT outer{0, 0, Width, Height};
  using TAdjust = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
  auto* adjustForDpi = User32<TAdjust>("AdjustWindowRectExForDpi");
  if (!adjustForDpi || !adjustForDpi(&outer, Style, FALSE, 0, Dpi)) AdjustWindowRectEx(&outer, Style, FALSE, 0);
  return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

POINT FitInside(const RECT& Work, POINT At, SIZE Size) {
  // With Work from 0 to 1000, a width of 300 moves At.x from 900 to 700; a width of 1200 gives
  // -200, which max raises to 0, so the left edge wins.
  return POINT{std::max(Work.left, std::min(At.x, Work.right - Size.cx)),
               std::max(Work.top, std::min(At.y, Work.bottom - Size.cy))};
}

namespace {
RECT SystemWorkAreaAt(POINT Point) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(MonitorFromPoint(Point, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // If this fails too, work still holds the whole primary screen.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}
}  // namespace

RECT (*WorkAreaAt)(POINT Point) = SystemWorkAreaAt;

}  // namespace vcl
