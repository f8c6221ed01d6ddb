// What the Win32 backend's files share: <windows.h> beside the platform interface, text in
// UTF-16 for the wide calls, the module behind HINSTANCE and the pixels behind a surface.
#pragma once

#include "platform/Graphics.h"
#include "platform/Resources.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef FindResource  // the backend names FindResourceW and TextOutW itself
#undef TextOut

#include <string>
#include <string_view>

namespace vcl {

// The game's UTF-8 as the UTF-16 of the wide calls.
std::wstring Wide(std::string_view Utf8);
std::string Utf8(std::wstring_view Wide);

// HINSTANCE is the module handle itself, converted.
inline HMODULE Win32(HINSTANCE Module) { return reinterpret_cast<HMODULE>(const_cast<TResourceModule*>(Module)); }

// A 32-bit top-down DIB section selected into its own memory DC: bitmaps, and the copy of the
// window's picture that repaints it.
struct TNativeSurface {
  TNativeSurface(int width, int height);
  ~TNativeSurface();
  TNativeSurface(const TNativeSurface&) = delete;
  TNativeSurface& operator=(const TNativeSurface&) = delete;

  ::HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Previous = nullptr;
  std::uint32_t* Bits = nullptr;  // 0x00RRGGBB per pixel, rows top to bottom
  int Width = 0;
  int Height = 0;
};

// The face the game's font resolved to, as a GDI font: at its own size, or at Scale times it.
HFONT FontHandle(TFont& Font, double Scale = 1.0);

}  // namespace vcl
