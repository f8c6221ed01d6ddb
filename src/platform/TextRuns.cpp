// The canvas's text methods for backends that draw text one run at a time: lines measured and
// broken here, each run drawn by the backend's DrawRun.
#include "platform/TextRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/TextLayout.h"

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
  const int width = (uFormat & DT_WORDBREAK) != 0 ? lpRect->Right - lpRect->Left : INT32_MAX;
  const auto lines = WrapLines(text, width, [&](std::string_view run) { return RunWidth(font, run); });
  const int lineHeight = LineHeight(font);
  int y = lpRect->Top;
  for (std::string_view line : lines) {
    if (y >= lpRect->Bottom) break;
    hdc->DrawRun(lpRect->Left, y, line, *lpRect);
    y += lineHeight;
  }
  return y - lpRect->Top;
}

}  // namespace vcl
