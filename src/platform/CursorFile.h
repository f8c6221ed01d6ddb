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

// An image as 0xAARRGGBB pixels, top row first.
struct TArgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
};

// The bitmap image of an icon or cursor file that is Side pixels wide, decoded: 1, 4 and 8 bits a
// pixel with their palette, 24 and 32 bits; transparent where the mask says so, or, for 32 bits
// with an alpha channel, as that alpha says. nullopt when there is no such image, when it is a PNG,
// or when it is cut short. (SDL_image reads a 32-bit image's alpha from its mask alone: every pixel
// of a blended edge would come out opaque.)
std::optional<TArgbImage> IconBitmap(std::span<const std::uint8_t> File, int Side);

// The sides of the images of an icon or cursor file, in the file's order.
std::vector<int> IconSides(std::span<const std::uint8_t> File);

// The stored PNG of an icon file's image that is Side pixels wide; empty when that image is none.
std::span<const std::uint8_t> IconPng(std::span<const std::uint8_t> File, int Side);

}  // namespace vcl
