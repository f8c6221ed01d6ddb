// What every backend's fonts and bitmaps do alike; opening faces, drawing and the surfaces
// themselves are the backend's.
#include "platform/Graphics.h"

#include <algorithm>

namespace vcl {

namespace {
// A bitmap's canvas draws on the bitmap's surface, whatever it is at the time.
class TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(const TBitmap& owner) : FOwner(owner) {}

protected:
  TNativeSurface* Target() override { return FOwner.Surface(); }

private:
  const TBitmap& FOwner;
};
}  // namespace

void TFont::Assign(const TFont& Source) {
  Name = Source.Name;
  Height = Source.Height;
  Color = Source.Color;
  MustCover = Source.MustCover;
  FRenderer = Source.FRenderer;
}

TTextRenderer& TFont::Renderer() {
  Realize();
  return *FRenderer;
}

TBitmap::TBitmap() : FCanvas(std::make_unique<TBitmapCanvas>(*this)) {}

void TBitmap::SetWidth(int Value) {
  FWidth = std::max(Value, 0);
  Resize();
}

void TBitmap::SetHeight(int Value) {
  FHeight = std::max(Value, 0);
  Resize();
}

}  // namespace vcl
