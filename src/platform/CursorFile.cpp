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
// there is none, or when the directory points outside the file.
std::span<const std::uint8_t> ImageOfSide(std::span<const std::uint8_t> file, int side,
                                          std::span<const std::uint8_t>* entryOut) {
  const std::size_t count = Images(file, 1);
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
}  // namespace

std::optional<THotspot> CursorHotspot(std::span<const std::uint8_t> File) {
  if (Images(File, 2) == 0) return std::nullopt;
  return THotspot{Word(File, DirSize + 4), Word(File, DirSize + 6)};
}

std::vector<std::uint8_t> IconImageFile(std::span<const std::uint8_t> File, int Side) {
  std::span<const std::uint8_t> entry;
  const auto image = ImageOfSide(File, Side, &entry);
  if (image.empty()) return {};
  constexpr std::uint8_t PngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::equal(std::begin(PngSignature), std::end(PngSignature), image.begin())) return {image.begin(), image.end()};
  std::vector<std::uint8_t> single{0, 0, 1, 0, 1, 0};
  single.insert(single.end(), entry.begin(), entry.begin() + 12);
  single.insert(single.end(), {static_cast<std::uint8_t>(DirSize + EntrySize), 0, 0, 0});
  single.insert(single.end(), image.begin(), image.end());
  return single;
}

std::vector<std::uint32_t> IconBitmap32(std::span<const std::uint8_t> File, int Side) {
  std::span<const std::uint8_t> entry;
  const auto image = ImageOfSide(File, Side, &entry);
  // BITMAPINFOHEADER: 40 bytes, the width, twice the height (colours and mask), 32 bits, BI_RGB.
  constexpr std::size_t Header = 40;
  const auto pixels = static_cast<std::size_t>(Side) * static_cast<std::size_t>(Side);
  if (image.size() < Header + 4 * pixels || Long(image, 0) != Header || Long(image, 4) != static_cast<std::uint32_t>(Side) ||
      Long(image, 8) != 2u * static_cast<std::uint32_t>(Side) || Word(image, 14) != 32 || Long(image, 16) != 0)
    return {};
  std::vector<std::uint32_t> argb(pixels);
  for (std::size_t row = 0; row < static_cast<std::size_t>(Side); ++row) {
    const std::size_t from = Header + 4 * (static_cast<std::size_t>(Side) - 1 - row) * static_cast<std::size_t>(Side);
    for (std::size_t col = 0; col < static_cast<std::size_t>(Side); ++col) {
      const std::size_t at = from + 4 * col;  // B, G, R, A
      argb[row * static_cast<std::size_t>(Side) + col] =
          static_cast<std::uint32_t>(image[at + 3]) << 24 | static_cast<std::uint32_t>(image[at + 2]) << 16 |
          static_cast<std::uint32_t>(image[at + 1]) << 8 | image[at];
    }
  }
  return argb;
}

}  // namespace vcl
