// Resources embedded in the program at build time, found by name ("WAVE_HIT", "CURSOR_TARGET").
#pragma once

#include <cstdint>
#include <span>

// <windows.h> makes FindResource a macro for FindResourceA or FindResourceW; where it came first,
// this header takes the macro back, and a Win32 backend names the one it means.
#ifdef FindResource
#undef FindResource
#endif

namespace vcl {

struct TResourceEntry {
  const char* Name;
  std::span<const std::uint8_t> Data;
};

// The program's own module: its table of embedded resources, ended by an entry without a name.
using HINSTANCE = const TResourceEntry*;
extern const TResourceEntry EmbeddedResources[];
extern const HINSTANCE HInstance;

// The bytes of the named resource of Module; empty when there is none.
std::span<const std::uint8_t> FindResource(HINSTANCE Module, const char* Name);

}  // namespace vcl
