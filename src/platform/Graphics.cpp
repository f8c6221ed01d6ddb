// What every backend's fonts and bitmaps do alike; opening faces, drawing and the surfaces
// themselves are the backend's.
#include "platform/Graphics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/TextLayout.h"

namespace vcl {

namespace {
double displayScale = 1.0;

// A bitmap's canvas draws on the bitmap's surface, whatever it is at the time.
class TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap& owner) : FOwner(owner) {}
  double Scale() override { return FOwner.Scale(); }

protected:
  TNativeSurface* Target() override {
    FOwner.FollowDisplayScale();
    return FOwner.Surface();
  }

private:
  TBitmap& FOwner;
};
}  // namespace

double DisplayScale() { return displayScale; }

void SetDisplayScale(double Scale) { displayScale = Scale > 0 ? Scale : 1.0; }

// A device pixel belongs to the field pixel that holds its top-left corner, so a field pixel
// starts at the first device pixel at or after its own top-left corner; the slack keeps products
// such as 800 x 1.25 from rounding past the whole number they are.
int ToDevice(int Field, double Scale) {
  return Scale == 1.0 ? Field : static_cast<int>(std::ceil(static_cast<double>(Field) * Scale - 1e-9));
}

TRect ToDevice(const TRect& Field, double Scale) {
  return TRect{ToDevice(Field.Left, Scale), ToDevice(Field.Top, Scale), ToDevice(Field.Right, Scale),
               ToDevice(Field.Bottom, Scale)};
}

int ToField(int Device, double Scale) {
  return Scale == 1.0 ? Device : static_cast<int>(std::floor(static_cast<double>(Device) / Scale + 1e-9));
}

void TFont::Assign(const TFont& Source) {
  Name = Source.Name;
  Height = Source.Height;
  Color = Source.Color;
  MustCover = Source.MustCover;
  FRenderer = Source.FRenderer;
  FScaled = Source.FScaled;
  FScaledPx = Source.FScaledPx;
}

TTextRenderer& TFont::Renderer() {
  Realize();
  return *FRenderer;
}

TTextRenderer& TFont::Renderer(double Scale) {
  const int px = std::abs(Height);
  const int scaledPx = std::max(1, ToDevice(px, Scale));
  if (scaledPx == px) return Renderer();
  if (!FScaled || FScaledPx != scaledPx) {
    FScaled = ResizedFace(Renderer(), scaledPx);
    FScaledPx = scaledPx;
  }
  return *FScaled;
}

int TCanvas::DrawWrapped(std::string_view Text, const TRect& Rect, bool WordBreak,
                         const std::function<int(std::string_view)>& Measure, int LineHeight) {
  const auto lines = WrapLines(Text, WordBreak ? Rect.Right - Rect.Left : INT_MAX, Measure);
  int y = Rect.Top;
  for (std::string_view line : lines) {
    if (y >= Rect.Bottom) break;
    DrawRun(Rect.Left, y, line, Rect);
    y += LineHeight;
  }
  return y - Rect.Top;
}

TBitmap::TBitmap() : FScale(DisplayScale()), FCanvas(std::make_unique<TBitmapCanvas>(*this)) {}

void TBitmap::SetWidth(int Value) {
  FWidth = std::max(Value, 0);
  Resize();
}

void TBitmap::SetHeight(int Value) {
  FHeight = std::max(Value, 0);
  Resize();
}

void TBitmap::FollowDisplayScale() {
  if (FScale == DisplayScale()) return;
  FScale = DisplayScale();
  Resize();
}

}  // namespace vcl
