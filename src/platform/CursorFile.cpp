#include "platform/CursorFile.h"

#include <algorithm>

namespace vcl {

namespace {
// ICONDIR: reserved 0, type (1 icon, 2 cursor), image count; then a 16-byte entry per image:
// width, height (0 for 256), colours, reserved, planes or hotspot x, bits or hotspot y, size, offset.
constexpr std::size_t DirSize = 6, EntrySize = 16;

int Word(std::span<const std::uint8_t> bytes, std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); }
std::uint32_t Long(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(Word(bytes, at)) | static_cast<std::uint32_t>(Word(bytes, at + 2)) << 16;
}

// The number of images when the bytes start with an icon or cursor directory that fits; else 0.
std::size_t Images(std::span<const std::uint8_t> file, int type) {
  if (file.size() < DirSize || Word(file, 0) != 0 || Word(file, 2) != type) return 0;
  const auto count = static_cast<std::size_t>(Word(file, 4));
  return file.size() < DirSize + count * EntrySize ? 0 : count;
}

// The stored bytes of the image that is `side` pixels wide and its directory entry; empty when
// there is none, or when the directory points outside the file. Type 1: icons; 2: cursors.
std::span<const std::uint8_t> ImageOfSide(std::span<const std::uint8_t> file, int side,
                                          std::span<const std::uint8_t>* entryOut, int type = 1) {
  const std::size_t count = Images(file, type);
  for (std::size_t i = 0; i < count; ++i) {
    const auto entry = file.subspan(DirSize + i * EntrySize, EntrySize);
    if ((entry[0] == 0 ? 256 : entry[0]) != side) continue;
    const std::uint32_t size = Long(entry, 8), offset = Long(entry, 12);
    if (offset > file.size() || size > file.size() - offset || size < 8) return {};
    *entryOut = entry;
    return file.subspan(offset, size);
  }
  return {};
}

bool IsPng(std::span<const std::uint8_t> image) {
  constexpr std::uint8_t PngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return image.size() >= 8 && std::equal(std::begin(PngSignature), std::end(PngSignature), image.begin());
}
}  // namespace

std::optional<THotspot> CursorHotspot(std::span<const std::uint8_t> File) {
  if (Images(File, 2) == 0) return std::nullopt;
  return THotspot{Word(File, DirSize + 4), Word(File, DirSize + 6)};
}

std::vector<std::uint8_t> IconImageFile(std::span<const std::uint8_t> File, int Side) {
  std::span<const std::uint8_t> entry;
  const auto image = ImageOfSide(File, Side, &entry);
  if (image.empty()) return {};
  if (IsPng(image)) return {image.begin(), image.end()};
  std::vector<std::uint8_t> single{0, 0, 1, 0, 1, 0};
  single.insert(single.end(), entry.begin(), entry.begin() + 12);
  single.insert(single.end(), {static_cast<std::uint8_t>(DirSize + EntrySize), 0, 0, 0});
  single.insert(single.end(), image.begin(), image.end());
  return single;
}

std::optional<TArgbImage> IconBitmap(std::span<const std::uint8_t> File, int Side) {
  std::span<const std::uint8_t> entry;
  auto image = ImageOfSide(File, Side, &entry, 1);
  if (image.empty()) image = ImageOfSide(File, Side, &entry, 2);
  // BITMAPINFOHEADER: 40 bytes, the width, twice the height (colours and mask), one plane, the
  // bits a pixel, BI_RGB; the number of palette colours at 32. Then the palette (B, G, R, 0), the
  // colour rows and the mask rows, each bottom row first and padded to 4 bytes.
  constexpr std::size_t Header = 40;
  if (image.size() < Header || IsPng(image) || Long(image, 0) != Header || Long(image, 4) != static_cast<std::uint32_t>(Side) ||
      Long(image, 8) != 2u * static_cast<std::uint32_t>(Side) || Long(image, 16) != 0)
    return std::nullopt;
  const int bits = Word(image, 14);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  const auto side = static_cast<std::size_t>(Side);
  const std::size_t colours = bits <= 8 ? (Long(image, 32) != 0 ? Long(image, 32) : std::size_t{1} << bits) : 0;
  const std::size_t stride = (side * static_cast<std::size_t>(bits) + 31) / 32 * 4, maskStride = (side + 31) / 32 * 4;
  const std::size_t palette = Header, rows = palette + 4 * colours, mask = rows + stride * side;
  if (colours > 256 || image.size() < mask + maskStride * side) return std::nullopt;
  const auto colourOf = [&](std::size_t at) {  // B, G, R from the pixel data or the palette
    return static_cast<std::uint32_t>(image[at + 2]) << 16 | static_cast<std::uint32_t>(image[at + 1]) << 8 | image[at];
  };
  // A 32-bit image with no alpha at all (every pixel's 0) is drawn through its mask, as the others.
  bool ownAlpha = false;
  for (std::size_t at = rows + 3; bits == 32 && at < mask && !ownAlpha; at += 4) ownAlpha = image[at] != 0;
  TArgbImage argb{Side, Side, std::vector<std::uint32_t>(side * side)};
  for (std::size_t y = 0; y < side; ++y) {
    const std::size_t row = rows + (side - 1 - y) * stride, maskRow = mask + (side - 1 - y) * maskStride;
    for (std::size_t x = 0; x < side; ++x) {
      std::uint32_t colour = 0;
      if (bits == 32) {
        colour = colourOf(row + 4 * x);
      } else if (bits == 24) {
        colour = colourOf(row + 3 * x);
      } else {
        const std::size_t bit = x * static_cast<std::size_t>(bits);
        const std::size_t index = (image[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index >= colours) return std::nullopt;
        colour = colourOf(palette + 4 * index);
      }
      const bool masked = (image[maskRow + x / 8] >> (7 - x % 8) & 1) != 0;
      argb.Pixels[y * side + x] = ownAlpha ? static_cast<std::uint32_t>(image[row + 4 * x + 3]) << 24 | colour
                                  : masked ? 0
                                           : 0xFF000000u | colour;
    }
  }
  return argb;
}

std::vector<int> IconSides(std::span<const std::uint8_t> File) {
  std::vector<int> sides;
  const std::size_t count = std::max(Images(File, 1), Images(File, 2));
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t width = File[DirSize + i * EntrySize];
    sides.push_back(width == 0 ? 256 : width);
  }
  return sides;
}

std::span<const std::uint8_t> IconPng(std::span<const std::uint8_t> File, int Side) {
  std::span<const std::uint8_t> entry;
  const auto image = ImageOfSide(File, Side, &entry);
  return IsPng(image) ? image : std::span<const std::uint8_t>{};
}

}  // namespace vcl
