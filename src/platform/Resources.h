// The program's resources, found by name ("WAVE_HIT", "CURSOR_TARGET").
#pragma once

#include <cstdint>
#include <span>

// <windows.h> makes FindResource a macro for FindResourceA or FindResourceW; where it came first,
// this header takes the macro back, and a Win32 backend names the one it means.
#ifdef FindResource
#undef FindResource
#endif

namespace vcl {

// A module with resources: the table of files embedded at build time (SDL and web backends), or
// the executable's own resource section (Win32). Only the backend sees inside.
struct TResourceModule;
using HINSTANCE = const TResourceModule*;
// The program's own module.
extern const HINSTANCE HInstance;

// The bytes of the named resource of Module; empty when there is none.
std::span<const std::uint8_t> FindResource(HINSTANCE Module, const char* Name);

// The files of resources/ embedded in the program by the build, ended by an entry without a name.
struct TResourceEntry {
  const char* Name;
  std::span<const std::uint8_t> Data;
};
extern const TResourceEntry EmbeddedResources[];

}  // namespace vcl
