// Which scale the field is drawn at on a screen: the desktop's, unless the window would then not
// fit the screen's work area; and where the window goes. One rule for every desktop backend.
#pragma once

#include <functional>

namespace vcl {

// A desktop scale within 2 % of a whole number is that number: at 96.5 dpi every pixel would
// change for nothing.
double NearWhole(double Scale);

struct TOuterSize {
  int Width = 0, Height = 0;
};
// The window's outer size at a scale: the field at that scale and the frame around it, which may
// grow with the scale.
using TOuterSizeAt = std::function<TOuterSize(double Scale)>;

// The desktop's scale (NearWhole) where the window at it, frame included, fits the work area;
// else the largest scale, in steps of one dot per inch (1/96), at which it does; never below 1,
// where the window is placed as ever.
double FitScale(double Desktop, const TOuterSizeAt& OuterAt, int WorkWidth, int WorkHeight);

// The logical size of a Wayland window showing a field of FieldWidth x FieldHeight pixels on an
// output of scale OutputScale, where the compositor draws it at the output's scale: the field's
// size, the field at the output's scale, where that fits the room a window has (RoomWidth x
// RoomHeight logical pixels: the output less what the desktop takes); else the largest size that
// does, never one where the field is drawn below one device pixel per field pixel, and a whole
// device scale where the largest lies within 2 % above one. Sizes keep the field's shape exactly:
// whole steps of its smallest shape (4 x 3 logical pixels for 800 x 600), so the picture the
// compositor enlarges is never stretched.
TOuterSize WaylandWindowSize(int FieldWidth, int FieldHeight, double OutputScale, int RoomWidth, int RoomHeight);

// A rectangle of the desktop, in its device pixels.
struct TArea {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
struct TPlace {
  int Left = 0, Top = 0;
  bool operator==(const TPlace&) const = default;
};

// The outer top-left corner of a window of outer size (Width, Height) whose designed place is
// (OffsetX, OffsetY) from the primary monitor's top-left corner, as on Windows, whatever monitors
// lie left of or above it: there, moved up and left only as far as it must to stay inside the
// primary's usable area (Usable: the monitor less its panels), and never above or left of it.
TPlace PlaceOnPrimary(const TArea& Primary, const TArea& Usable, int OffsetX, int OffsetY, int Width, int Height);

}  // namespace vcl
