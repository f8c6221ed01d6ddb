#include "ScoreLine.h"

#include <climits>
#include <cstdlib>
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
}  // namespace

void StartTextDrawing() { StartText(); }

int Mismatches(const Screenshot& shot, const std::string& text) {
  TCanvas& c = *Scratch().Canvas();
  c.Brush.Color = clBlack;
  c.Brush.Style = bsSolid;
  c.FillRect({0, 0, Width, Height});
  c.Brush.Style = bsClear;
  c.Font.Color = clWhite;
  c.TextOut(0, 0, text);
  int wrong = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) wrong += (c.Pixels(x, y) == clWhite) != (shot.At(x, y) == 0xFFFFFF);
  return wrong;
}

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
  if (std::sscanf(text.c_str(), "Score: %ld Miss: %ld", &line.score, &line.miss) != 2) return std::nullopt;
  return line;
}

std::optional<ScoreLine> WaitForScoreLine(const std::function<Screenshot()>& shoot, ScoreLine want,
                                          std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::optional<ScoreLine> last;
  for (;;) {
    last = ReadScoreLine(shoot());
    if ((last && *last == want) || std::chrono::steady_clock::now() >= end) return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
