/*
 * Picks a display scale at which the framed window fits, and clamps the window's place to the
 * usable area.
 */
#include "platform/ScaleFit.h"

#include <algorithm>
#include <cmath>

namespace vcl {

double NearWhole(double Scale) {
  const double whole = std::round(Scale);
  // At 2 the tolerance is 0.04: 1.97 becomes 2, 1.95 stays. Scales that round to 0 are left alone.
  return whole >= 1 && std::abs(Scale - whole) <= 0.02 * whole ? whole : Scale;
}

double FitScale(double Desktop, const TOuterSizeAt& OuterAt, int WorkWidth, int WorkHeight) {
  const double scale = NearWhole(Desktop);
  const auto fits = [&](double s) {
    const TOuterSize outer = OuterAt(s);
    return outer.Width <= WorkWidth && outer.Height <= WorkHeight;
  };
  if (scale <= 1 || fits(scale)) return scale;
  // From 1.5 (144 dpi) the first try is 143.
  for (int dpi = static_cast<int>(std::ceil(scale * 96)) - 1; dpi > 96; --dpi)
    if (fits(dpi / 96.0)) return dpi / 96.0;
  return 1.0;
}

TPlace PlaceOnPrimary(const TArea& Primary, const TArea& Usable, int OffsetX, int OffsetY, int Width, int Height) {
  const int left = Primary.Left + OffsetX, top = Primary.Top + OffsetY;
  // The outer max wins when the window is larger than the area, keeping its top-left corner
  // inside.
  return {std::max(Usable.Left, std::min(left, Usable.Left + Usable.Width - Width)),
          std::max(Usable.Top, std::min(top, Usable.Top + Usable.Height - Height))};
}

}  // namespace vcl
