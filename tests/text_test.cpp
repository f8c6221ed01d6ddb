// The figure's text art and the window title, code point by code point.
#include <SDL.h>

#include "GameFixture.h"

namespace {
std::u32string Decode(std::string_view utf8) {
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

class Text : public GameFixture {};

TEST_F(Text, ArtHasTheDesignedCodePoints) {
  const std::u32string art = U"\u3000\uFF0F\uFF86\u2283\u2282\uFF86\u30FD\r\n"
                             U"\u0020\uFF4C\u3000\uFF08\uFF0F\u2312\u30FD\uFF09\u0020\uFF4C\r\n"
                             U"\u0020\uFF3C\uFF08\u0020\uFF3E\u03C9\uFF3E\u0020\uFF09\u30CE\r\n"
                             U"\u3000\u3046\u3049\u3063\u307C\u3093\r\n"
                             U"\u3000\u0020\u0020\uFF08\u3000\u30FD\u30CE\r\n"
                             U"\u3000\u3000\u0020\uFF89\u003E\u30CE\r\n"
                             U"\u3000\u3000\u0020\u30EC\uFF9A";
  EXPECT_EQ(Decode(WobbonArt), art);
}

TEST_F(Text, WindowTitleHasTheDesignedCodePoints) {
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  const std::u32string title{0x3046, 0x3049, 0x3063, 0x307C, 0x3093, 0xFF08, 0x005B, 0xFF0B, 0x005D,
                             0x03C9, 0x30FB, 0xFF40, 0xFF09, 0x3076, 0x3049, 0x3063, 0x307A};
  EXPECT_EQ(Decode(SDL_GetWindowTitle(window)), title);
}
}  // namespace
