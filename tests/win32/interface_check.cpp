// Compiled (not run) with the Windows cross compiler, with <windows.h> before or after the
// platform interface: a Win32 backend must be able to include both in either order.
#ifdef WINDOWS_H_FIRST
#include <windows.h>
#endif
#include "platform/Clock.h"
#include "platform/CursorFile.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "platform/SysUtils.h"
#include "platform/TextLayout.h"
#ifndef WINDOWS_H_FIRST
#include <windows.h>
#endif
#undef FindResource  // the backend names FindResourceW itself

namespace vcl {
// The interface's own clock and sleep beside the system's of the same names.
bool QueryPerformanceCounter(std::int64_t* Count) {
  LARGE_INTEGER value;
  ::QueryPerformanceCounter(&value);
  *Count = value.QuadPart;
  return true;
}
void Sleep(std::uint32_t Milliseconds) { ::Sleep(Milliseconds); }
}  // namespace vcl

int main() {
  static_assert((vcl::RGB)(1, 2, 3) == RGB(1, 2, 3), "the same colour encoding as COLORREF");
  HDC screen = GetDC(nullptr);
  const vcl::HDC canvas = nullptr;
  (void)screen;
  (void)canvas;
  (void)vcl::FindResource(vcl::HInstance, "WAVE_HIT");
  (void)FindResourceW(nullptr, L"WAVE_HIT", L"WAVE");
  return 0;
}
