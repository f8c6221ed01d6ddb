// Reads a PNG image, as the largest image of an icon file is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/CursorFile.h"

namespace vcl {

// The image, in 0xAARRGGBB pixels; nullopt when the bytes are no PNG libpng can read.
std::optional<TArgbImage> ReadPng(std::span<const std::uint8_t> Bytes);

}  // namespace vcl
