// Prints how the Windows build draws the score line's characters in the game's face, so that the
// end-to-end tests under Wine can read "Score: %d Miss: %d" off a screenshot: one line per
// character, "<code> <advance> <16 rows of ink as hex bit masks, leftmost pixel lowest>". GDI
// draws a line as its characters' glyphs one advance apart.
// With arguments SCALE LINE...: each whole line as drawn at that display scale, one output line
// each, "<line>\t<x>,<y> ..." for every white device pixel of the line's 240 x 20 field pixels.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "UMain.h"

namespace {
int DumpLines(double scale, int count, char** lines) {
  SetDisplayScale(scale);
  TBitmap bitmap;
  bitmap.SetWidth(240);
  bitmap.SetHeight(20);
  TCanvas& canvas = *bitmap.Canvas();
  canvas.Font.Name = "IPAPGothic";
  canvas.Font.Height = -16;
  canvas.Font.MustCover = std::string(WobbonArt) + "Score: 0123456789 Miss: -";
  for (int i = 0; i < count; ++i) {
    canvas.Brush.Color = clBlack;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect({0, 0, 240, 20});
    canvas.Brush.Style = bsClear;
    canvas.Font.Color = clWhite;
    canvas.TextOut(0, 0, lines[i]);
    std::printf("%s\t", lines[i]);
    for (int y = 0; y < bitmap.DeviceHeight(); ++y)
      for (int x = 0; x < bitmap.DeviceWidth(); ++x)
        if (canvas.Pixels(x, y) == clWhite) std::printf("%d,%d ", x, y);
    std::printf("\n");
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) return DumpLines(std::atof(argv[1]), argc - 2, argv + 2);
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
