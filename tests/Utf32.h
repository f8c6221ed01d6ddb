// Text as code points, for comparing what the game draws and shows with the design.
#pragma once

#include <string>
#include <string_view>

inline std::u32string Decode(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += c;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The window's title as designed.
inline const std::u32string DesignedTitle{0x3046, 0x3049, 0x3063, 0x307C, 0x3093, 0xFF08, 0x005B, 0xFF0B, 0x005D,
                                          0x03C9, 0x30FB, 0xFF40, 0xFF09, 0x3076, 0x3049, 0x3063, 0x307A};
