// Reads what the image loader does not give from Windows icon and cursor files: a cursor's
// hotspot, and one image of a file that holds several.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vcl {

struct THotspot {
  int X = 0;
  int Y = 0;
};

// The hotspot of the first image of a Windows cursor file; nullopt when the bytes are no cursor.
std::optional<THotspot> CursorHotspot(std::span<const std::uint8_t> File);

// The image of an icon file that is Side pixels wide, as a file of its own: a PNG as it is
// stored, a bitmap as an icon file with that one image. Empty when there is none, or when the
// directory points outside the file. Image loaders take the first or the most colourful image of
// a file; this picks by size.
std::vector<std::uint8_t> IconImageFile(std::span<const std::uint8_t> File, int Side);

// The 32-bit bitmap image of an icon file that is Side pixels wide, as 0xAARRGGBB pixels, top row
// first; empty when there is none. (SDL_image reads such an image's alpha from its mask alone:
// every pixel of a blended edge would come out opaque.)
std::vector<std::uint32_t> IconBitmap32(std::span<const std::uint8_t> File, int Side);

}  // namespace vcl
