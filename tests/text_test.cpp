// The figure's text art and the window title, code point by code point.
#include <SDL.h>

#include <algorithm>
#include <vector>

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

// The art is seven lines joined by CR LF, with no break after the last, and every character of
// it and of the score line is one the chosen face draws: none falls back to an empty box.
TEST_F(Text, ArtIsSevenLinesTheFaceDrawsWhole) {
  const std::u32string art = Decode(WobbonArt);
  EXPECT_EQ(std::count(art.begin(), art.end(), U'\r'), 6);
  EXPECT_EQ(std::count(art.begin(), art.end(), U'\n'), 6);
  EXPECT_NE(art.back(), U'\n');
  std::vector<std::size_t> lengths;
  for (std::size_t from = 0;;) {
    const std::size_t end = art.find(U"\r\n", from);
    lengths.push_back((end == std::u32string::npos ? art.size() : end) - from);
    if (end == std::u32string::npos) break;
    from = end + 2;
  }
  EXPECT_EQ(lengths, (std::vector<std::size_t>{7, 10, 10, 6, 7, 6, 5}));
  TFont& face = Form->FBuffer->Canvas()->Font;
  for (const char32_t c : art + U"Score: 0123456789 Miss: -")
    if (c != U'\r' && c != U'\n') {
      EXPECT_TRUE(face.Draws(c)) << "U+" << std::hex << static_cast<std::uint32_t>(c);
    }
}

TEST_F(Text, WindowTitleHasTheDesignedCodePoints) {
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  const std::u32string title{0x3046, 0x3049, 0x3063, 0x307C, 0x3093, 0xFF08, 0x005B, 0xFF0B, 0x005D,
                             0x03C9, 0x30FB, 0xFF40, 0xFF09, 0x3076, 0x3049, 0x3063, 0x307A};
  EXPECT_EQ(Decode(SDL_GetWindowTitle(window)), title);
}
}  // namespace
