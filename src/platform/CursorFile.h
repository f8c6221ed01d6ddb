// Reads what the image loader does not give: the hotspot stored in a .cur file's header.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vcl {

struct THotspot {
  int X = 0;
  int Y = 0;
};

// The hotspot of the first image of a Windows cursor file; nullopt when the bytes are no cursor.
std::optional<THotspot> CursorHotspot(std::span<const std::uint8_t> File);

}  // namespace vcl
