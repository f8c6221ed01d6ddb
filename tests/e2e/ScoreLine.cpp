/*
 * Reads the score by drawing it: a candidate text becomes a grid of ink flags, the flags are
 * compared with the pure white pixels of a screenshot, and the text grows by whichever piece
 * leaves the fewest disagreements. The drawing goes through one replaceable function shared by the
 * whole program, so replacing it affects every later reading except the scaled comparison, which
 * keeps to this build's own drawing.
 */
#include "ScoreLine.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Graphics.h"

using namespace vcl;

namespace {
constexpr int Width = 400, Height = 16;

TBitmap& Scratch() {
  static TBitmap* bitmap = [] {
    auto* b = new TBitmap;  // lives as long as the test program
    b->SetWidth(Width);
    b->SetHeight(Height);
    b->Canvas()->Font.Name = "IPAPGothic";
    b->Canvas()->Font.Height = -16;
    b->Canvas()->Font.MustCover = "Score: 0123456789 Miss: -";
    return b;
  }();
  return *bitmap;
}

// The line as this build's own text drawing draws it, white on black.
void DrawnHere(const std::string& text, std::vector<bool>& ink) {
  // The bitmap is shared between calls, so the solid fill must wipe the previous text before the
  // brush goes clear for the new one.
  TCanvas& c = *Scratch().Canvas();
  c.Brush.Color = clBlack;
  c.Brush.Style = bsSolid;
  c.FillRect({0, 0, Width, Height});
  c.Brush.Style = bsClear;
  c.Font.Color = clWhite;
  c.TextOut(0, 0, text);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) ink[static_cast<std::size_t>(y * Width + x)] = c.Pixels(x, y) == clWhite;
}

TReferenceText& Reference() {
  static TReferenceText reference = DrawnHere;
  return reference;
}
}  // namespace

void StartTextDrawing() { StartText(); }

void UseReferenceText(TReferenceText Draw) { Reference() = Draw ? std::move(Draw) : TReferenceText(DrawnHere); }

// Each record is a decimal character code, a decimal advance and 16 hexadecimal rows, the lowest
// bit being the leftmost column. The returned function shares ownership of the table, so it and
// its copies stay usable after this call ends.
TReferenceText GlyphTableText(const std::string& dumpFile) {
  struct Glyph {
    int advance = 0;
    std::array<unsigned long, Height> rows{};
  };
  auto table = std::make_shared<std::map<char, Glyph>>();
  std::ifstream in(dumpFile);
  int code = 0;
  Glyph g;
  while (in >> code >> g.advance) {
    // The stream goes back to decimal after each row, or the next code and advance would be read
    // as hexadecimal.
    for (unsigned long& row : g.rows) in >> std::hex >> row >> std::dec;
    (*table)[static_cast<char>(code)] = g;
  }
  if (table->empty()) return nullptr;
  return [table](const std::string& text, std::vector<bool>& ink) {
    std::fill(ink.begin(), ink.end(), false);
    int pen = 0;
    for (const char c : text) {
      const auto found = table->find(c);
      if (found == table->end()) continue;
      // A row of 5 inks columns pen and pen + 2; the width check keeps a glyph at the right edge
      // from running into the next row.
      for (int y = 0; y < Height; ++y)
        for (int x = 0; x < 32; ++x)
          if ((found->second.rows[static_cast<std::size_t>(y)] >> x) & 1 && pen + x < Width)
            ink[static_cast<std::size_t>(y * Width + pen + x)] = true;
      pen += found->second.advance;
    }
  };
}

// The picture must be at least 400 x 16, as every pixel of that area is read without a bounds
// check.
int Mismatches(const Screenshot& shot, const std::string& text) {
  std::vector<bool> ink(static_cast<std::size_t>(Width * Height));
  Reference()(text, ink);
  int wrong = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) wrong += ink[static_cast<std::size_t>(y * Width + x)] != (shot.At(x, y) == 0xFFFFFF);
  return wrong;
}

int ScaledMismatches(const Screenshot& shot, const std::string& text, double scale) {
  SetDisplayScale(scale);
  TBitmap reference;
  reference.SetWidth(240);
  reference.SetHeight(20);
  TCanvas& c = *reference.Canvas();
  c.Font.Assign(Scratch().Canvas()->Font);
  c.Brush.Color = clBlack;
  c.FillRect({0, 0, 240, 20});
  c.Brush.Style = bsClear;
  c.Font.Color = clWhite;
  c.TextOut(0, 0, text);
  int wrong = 0;
  for (int y = 0; y < reference.DeviceHeight(); ++y)
    for (int x = 0; x < reference.DeviceWidth(); ++x) {
      // Device pixels beyond the picture count as not white, so a picture that is too small adds a
      // mismatch for each white reference pixel there.
      const bool white = x < shot.width && y < shot.height && shot.At(x, y) == 0xFFFFFF;
      wrong += (c.Pixels(x, y) == clWhite) != white;
    }
  SetDisplayScale(1);  // the other reference lines are drawn at 16 px
  return wrong;
}

Screenshot FieldPixels(const Screenshot& shot, int scale) {
  Screenshot field;
  field.width = shot.width / scale;
  field.height = shot.height / scale;
  field.rgb.resize(static_cast<std::size_t>(field.width * field.height));
  for (int y = 0; y < field.height; ++y)
    for (int x = 0; x < field.width; ++x) field.rgb[static_cast<std::size_t>(y * field.width + x)] = shot.At(scale * x, scale * y);
  return field;
}

// "Score: 12 Miss: 3" takes five steps: 1, 2, " Miss: ", 3 and the empty end. A minus is offered
// only as the first character of a number, and " Miss: " only once the score has a character.
std::optional<ScoreLine> ReadScoreLine(const Screenshot& shot) {
  if (shot.rgb.empty()) return std::nullopt;
  std::string text = "Score: ";
  bool inMiss = false;
  int digits = 0;
  for (int step = 0; step < 30; ++step) {
    std::vector<std::string> options;
    for (char d = '0'; d <= '9'; ++d) options.push_back(std::string(1, d));
    if (digits == 0) options.push_back("-");
    if (digits > 0 && !inMiss) options.push_back(" Miss: ");
    if (digits > 0 && inMiss) options.push_back("");  // the line ends here
    std::string best;
    int fewest = INT_MAX;
    for (const std::string& o : options) {
      const int wrong = Mismatches(shot, text + o);
      // Only a strictly better option wins, so the empty one, tried last, ends the line only when
      // any further digit would add mismatches.
      if (wrong < fewest) {
        fewest = wrong;
        best = o;
      }
    }
    if (best.empty()) break;
    text += best;
    if (best == " Miss: ") {
      inMiss = true;
      digits = 0;
    } else {
      ++digits;
    }
  }
  if (Mismatches(shot, text) > 6) return std::nullopt;  // not a score line at all
  ScoreLine line;
  // Both numbers must parse: a score read as a lone minus is rejected here.
  if (std::sscanf(text.c_str(), "Score: %ld Miss: %ld", &line.score, &line.miss) != 2) return std::nullopt;
  return line;
}

std::optional<ScoreLine> WaitForScoreLine(const std::function<Screenshot()>& shoot, ScoreLine want,
                                          std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::optional<ScoreLine> last;
  for (;;) {
    last = ReadScoreLine(shoot());
    // The deadline is tested after a reading, so even a limit of zero takes one screenshot.
    if ((last && *last == want) || std::chrono::steady_clock::now() >= end) return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
