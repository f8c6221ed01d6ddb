// Prints how the Windows build draws the score line's characters in the game's face, so that the
// end-to-end tests under Wine can read "Score: %d Miss: %d" off a screenshot: one line per
// character, "<code> <advance> <16 rows of ink as hex bit masks, leftmost pixel lowest>". GDI
// draws a line as its characters' glyphs one advance apart.
#include <cstdio>
#include <string>

#include "UMain.h"

int main() {
  TBitmap bitmap;
  bitmap.SetWidth(32);
  bitmap.SetHeight(16);
  TCanvas& canvas = *bitmap.Canvas();
  TFont font;  // as the game's form describes it
  font.Name = "IPAPGothic";
  font.Height = -16;
  font.MustCover = std::string(WobbonArt) + "Score: 0123456789 Miss: -";
  canvas.Font.Assign(font);
  try {
    canvas.Font.Realize();
  } catch (const EPlatformError& e) {
    std::fprintf(stderr, "glyph_dump: %s\n", e.what());
    return 1;
  }
  for (const char c : std::string("Score: 0123456789Mis-")) {
    canvas.Brush.Color = clBlack;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect({0, 0, 32, 16});
    canvas.Brush.Style = bsClear;
    canvas.Font.Color = clWhite;
    canvas.TextOut(0, 0, std::string(1, c));
    std::printf("%d %d", c, canvas.TextWidth(std::string(1, c)));
    for (int y = 0; y < 16; ++y) {
      unsigned long row = 0;
      for (int x = 0; x < 32; ++x)
        if (canvas.Pixels(x, y) == clWhite) row |= 1UL << x;
      std::printf(" %lx", row);
    }
    std::printf("\n");
  }
  return 0;
}
