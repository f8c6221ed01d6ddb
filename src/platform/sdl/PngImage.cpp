/*
 * Decodes a PNG held in memory in two steps: the header gives the size to allocate, then the
 * pixels are written straight into the image.
 */
#include "platform/sdl/PngImage.h"

#include <png.h>

#include <bit>
#include <cstring>

namespace vcl {

std::optional<TArgbImage> ReadPng(std::span<const std::uint8_t> Bytes) {
  static_assert(std::endian::native == std::endian::little, "BGRA bytes are 0xAARRGGBB words only on little-endian machines");
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, Bytes.data(), Bytes.size()) == 0) return std::nullopt;
  // Set only now, since reading the header stores the file's own format here. Bytes 11 22 33 FF
  // become 0xFF332211.
  png.format = PNG_FORMAT_BGRA;
  TArgbImage image{static_cast<int>(png.width), static_cast<int>(png.height),
                   std::vector<std::uint32_t>(static_cast<std::size_t>(png.width) * png.height)};
  // Stride 0 means rows packed without gaps, as Pixels is sized.
  if (png_image_finish_read(&png, nullptr, image.Pixels.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

}  // namespace vcl
