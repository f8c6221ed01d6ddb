#include "platform/CursorFile.h"

namespace vcl {

namespace {
int Word(std::span<const std::uint8_t> bytes, std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); }
}  // namespace

std::optional<THotspot> CursorHotspot(std::span<const std::uint8_t> File) {
  // ICONDIR: reserved 0, type 2 for a cursor, image count; then 16-byte entries whose
  // "planes" and "bit count" words hold the hotspot's x and y.
  constexpr std::size_t DirSize = 6, EntrySize = 16;
  if (File.size() < DirSize + EntrySize) return std::nullopt;
  if (Word(File, 0) != 0 || Word(File, 2) != 2 || Word(File, 4) < 1) return std::nullopt;
  return THotspot{Word(File, DirSize + 4), Word(File, DirSize + 6)};
}

}  // namespace vcl
