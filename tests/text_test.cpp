// The figure's text art, code point by code point.
#include <algorithm>
#include <vector>

#include "GameFixture.h"
#include "Utf32.h"

namespace {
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

}  // namespace
