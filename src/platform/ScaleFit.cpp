/*
 * Stateless size arithmetic. FitScale snaps the desktop's scale through NearWhole, then probes
 * smaller ones with the caller's callback. WaylandWindowSize instead counts whole steps of the
 * field's reduced shape, and PlaceOnPrimary clamps a corner.
 */
#include "platform/ScaleFit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vcl {

double NearWhole(double Scale) {
  const double whole = std::round(Scale);
  return whole >= 1 && std::abs(Scale - whole) <= 0.02 * whole ? whole : Scale;
}

double FitScale(double Desktop, const TOuterSizeAt& OuterAt, int WorkWidth, int WorkHeight) {
  const double scale = NearWhole(Desktop);
  const auto fits = [&](double s) {
    const TOuterSize outer = OuterAt(s);
    return outer.Width <= WorkWidth && outer.Height <= WorkHeight;
  };
  if (scale <= 1 || fits(scale)) return scale;
  // Starts at the first whole dpi strictly below the scale: 1.5 is 144, so 143 is tried first.
  for (int dpi = static_cast<int>(std::ceil(scale * 96)) - 1; dpi > 96; --dpi)
    if (fits(dpi / 96.0)) return dpi / 96.0;
  return 1.0;
}

TOuterSize WaylandWindowSize(int FieldWidth, int FieldHeight, double OutputScale, int RoomWidth, int RoomHeight) {
  const int steps = std::gcd(FieldWidth, FieldHeight);
  if (steps <= 0 || !(OutputScale > 0)) return {FieldWidth, FieldHeight};
  const int unitWidth = FieldWidth / steps, unitHeight = FieldHeight / steps;
  // The device scale at k steps is OutputScale * k / steps; k = steps is the field's own size.
  const auto deviceScale = [&](int k) { return OutputScale * k / steps; };
  const int least = std::min(steps, static_cast<int>(std::ceil(steps / OutputScale - 1e-9)));
  // The lower bound wins over the room, so the window may exceed it: 200 steps at 1.5 never go
  // below 134.
  int k = std::clamp(std::min(RoomWidth / unitWidth, RoomHeight / unitHeight), least, steps);
  if (k < steps) {
    const double whole = std::floor(deviceScale(k) + 1e-9);
    const double atWhole = whole * steps / OutputScale;  // the steps that give it, where whole
    // With 200 steps at 1.25, k = 162 gives 1.0125 and drops to 160; at 1.5, 133.33 is no whole
    // step, so k stays.
    if (whole >= 1 && deviceScale(k) <= 1.02 * whole && std::abs(atWhole - std::round(atWhole)) < 1e-6)
      k = static_cast<int>(std::round(atWhole));
  }
  return {unitWidth * k, unitHeight * k};
}

TPlace PlaceOnPrimary(const TArea& Primary, const TArea& Usable, int OffsetX, int OffsetY, int Width, int Height) {
  const int left = Primary.Left + OffsetX, top = Primary.Top + OffsetY;
  // max is applied last, so an oversized window starts at the usable area's edge.
  return {std::max(Usable.Left, std::min(left, Usable.Left + Usable.Width - Width)),
          std::max(Usable.Top, std::min(top, Usable.Top + Usable.Height - Height))};
}

}  // namespace vcl
