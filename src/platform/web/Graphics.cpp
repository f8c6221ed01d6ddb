/*
 * Hands drawing and text work to the page script: surfaces go by number, faces as CSS font
 * strings, and coordinates are scaled to device pixels before a fill, text or blit. TFont::Realize
 * loads the face once and keeps its renderer. A bitmap owns both its C++ surface object and the
 * script's surface behind it, and gives them up together.
 */
#include "platform/Graphics.h"

#include <string>
#include <utility>

#include "platform/Messages.h"
#include "platform/TextRuns.h"
#include "platform/web/Web.h"

namespace vcl {

namespace {
// The face the page ships (plokgothic.<digest>.woff2, declared in page.css's @font-face): the
// figures look the same in every browser, whatever fonts the machine has.
constexpr const char* ShippedFace = "Plok Gothic";

}  // namespace

// An opened face: its CSS font and line height.
class TTextRenderer {
public:
  // Members are initialized in declaration order, so Css can use Family: 16 px gives 16px "Plok
  // Gothic".
  TTextRenderer(std::string family, int px) : Family(std::move(family)), Px(px), Css(std::to_string(px) + "px \"" + Family + "\"") {
    LineHeight = plok_line_height(Css.c_str());
  }
  std::string Family;
  int Px;
  std::string Css;
  int LineHeight = 0;
};

void StartText() {}  // the browser draws text

void StopText() {}

std::shared_ptr<TTextRenderer> ResizedFace(const TTextRenderer& Face, int Px) {
  return std::make_shared<TTextRenderer>(Face.Family, Px);
}

void TFont::Realize() {
  if (FRenderer) return;
  // The sign of Height is dropped: -16 and 16 both ask for 16 px.
  const int px = Height < 0 ? -Height : Height;
  auto renderer = std::make_shared<TTextRenderer>(ShippedFace, px);
  if (!plok_load_face(renderer->Css.c_str(), MustCover.c_str()))
    throw EPlatformError(
        Tr("the game's font \"%s\" (the plokgothic file beside the page) could not be loaded", {ShippedFace}));
  // Kept only after the load succeeded, so a call after a failure tries again.
  FRenderer = std::move(renderer);
}

bool TFont::Draws(char32_t Character) {
  const TTextRenderer& face = Renderer();
  return plok_face_draws(face.Family.c_str(), face.Px, static_cast<int>(Character)) != 0;
}

int RunWidth(TFont& Font, std::string_view Text, double Scale) {
  if (Text.empty()) return 0;
  // The length goes along because a string_view need not end in a null.
  return plok_measure(Font.Renderer(Scale).Css.c_str(), Text.data(), static_cast<int>(Text.size()));
}

int LineHeight(TFont& Font, double Scale) { return Font.Renderer(Scale).LineHeight; }

void TCanvas::FillRect(const TRect& Rect) {
  TNativeSurface* target = Target();
  if (target == nullptr) return;
  const TRect r = ToDevice(Rect, Scale());
  plok_fill(target->Id, r.Left, r.Top, r.Right, r.Bottom, static_cast<int>(Brush.Color));
  Changed();
}

void TCanvas::DrawRun(int X, int Y, std::string_view Text, const TRect& Clip) {
  TNativeSurface* target = Target();
  if (target == nullptr || Text.empty()) return;
  const double s = Scale();
  const TRect clip = ToDevice(Clip, s);
  // -1 takes the place of the box colour when the brush is not solid.
  plok_text(target->Id, ToDevice(X, s), ToDevice(Y, s), Font.Renderer(s).Css.c_str(), Text.data(),
            static_cast<int>(Text.size()), static_cast<int>(Font.Color), clip.Left, clip.Top, clip.Right, clip.Bottom,
            Brush.Style == bsSolid ? static_cast<int>(Brush.Color) : -1);
}

void TCanvas::Draw(int X, int Y, const TBitmap& Graphic) {
  TNativeSurface* target = Target();
  if (target == nullptr || Graphic.Surface() == nullptr) return;
  plok_blit(target->Id, Graphic.Surface()->Id, ToDevice(X, Scale()), ToDevice(Y, Scale()));
  Changed();
}

// X and Y are surface pixels, not scaled here; on a surface 100 wide, X = 100 is already outside
// and gives clBlack.
TColor TCanvas::Pixels(int X, int Y) {
  TNativeSurface* target = Target();
  if (target == nullptr || X < 0 || Y < 0 || X >= target->Width || Y >= target->Height) return clBlack;
  return static_cast<TColor>(plok_pixel(target->Id, X, Y));
}

TBitmap::~TBitmap() {
  if (FSurface) plok_release_surface(FSurface->Id);
  delete FSurface;
}

void TBitmap::Resize() {
  if (FSurface) plok_release_surface(FSurface->Id);
  delete FSurface;
  // Cleared first, so a bitmap with a zero or negative side keeps no surface, and Draw skips it.
  FSurface = nullptr;
  if (FWidth > 0 && FHeight > 0)
    FSurface = new TNativeSurface{plok_new_surface(DeviceWidth(), DeviceHeight()), DeviceWidth(), DeviceHeight()};
}

}  // namespace vcl
