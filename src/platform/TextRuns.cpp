// The canvas's text methods for backends that draw text one run at a time: lines measured with
// the backend's font and broken by the shared DrawWrapped, each run drawn by the backend's DrawRun.
#include "platform/TextRuns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vcl {

void TCanvas::TextOut(int X, int Y, std::string_view Text) {
  // The run's own box; on a scaled surface the larger face's run may be a pixel or two wider or
  // taller than its field-pixel layout, and none of it is cut.
  const double s = Scale();
  const auto field = [s](int device) { return static_cast<int>(std::ceil(device / s)); };
  const int width = std::max(RunWidth(Font, Text), field(RunWidth(Font, Text, s)));
  const int height = std::max(LineHeight(Font), field(LineHeight(Font, s)));
  DrawRun(X, Y, Text, TRect{X, Y, X + width, Y + height});
  Changed();
}

int TCanvas::TextWidth(std::string_view Text) { return RunWidth(Font, Text); }

int DrawTextA(HDC hdc, const char* lpchText, int cchText, TRect* lpRect, UINT uFormat) {
  if (hdc == nullptr || lpchText == nullptr || lpRect == nullptr) return 0;
  const std::string_view text(lpchText, cchText < 0 ? std::strlen(lpchText) : static_cast<std::size_t>(cchText));
  TFont& font = hdc->Font;
  return hdc->DrawWrapped(text, *lpRect, (uFormat & DT_WORDBREAK) != 0,
                          [&](std::string_view run) { return RunWidth(font, run); }, LineHeight(font));
}

}  // namespace vcl
