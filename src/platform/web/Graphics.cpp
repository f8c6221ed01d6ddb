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

// clang-format off
EM_JS(int, plok_new_surface, (int width, int height), {
  return Module.plok.adopt(Module.plok.newCanvas(width, height));
});
EM_JS(void, plok_release_surface, (int id), { Module.plok.release(id); });
EM_JS(void, plok_fill, (int id, int left, int top, int right, int bottom, int rgb), {
  Module.plok.fill(id, left, top, right, bottom, rgb);
});
EM_JS(void, plok_text, (int id, int x, int y, const char* font, const char* text, int length, int rgb,
                        int left, int top, int right, int bottom, int box), {
  Module.plok.text(id, x, y, UTF8ToString(font), UTF8ToString(text, length), rgb, left, top, right, bottom, box);
});
EM_JS(int, plok_measure, (const char* font, const char* text, int length), {
  return Module.plok.measure(UTF8ToString(font), UTF8ToString(text, length));
});
EM_JS(int, plok_line_height, (const char* font), { return Module.plok.metrics(UTF8ToString(font)).height; });
EM_JS(void, plok_blit, (int target, int source, int x, int y), { Module.plok.blit(target, source, x, y); });
EM_JS(int, plok_pixel, (int id, int x, int y), { return Module.plok.pixel(id, x, y); });
// Waits until the browser has the face with every character of the text, or knows it cannot
// have it: 1 when the face is there.
EM_ASYNC_JS(int, plok_load_face, (const char* font, const char* text), {
  try {
    const faces = await document.fonts.load(UTF8ToString(font), UTF8ToString(text));
    return faces.length > 0 && faces.every(face => face.status === "loaded") ? 1 : 0;
  } catch (e) {
    return 0;
  }
});
// Whether the face draws the character itself: a character the face lacks falls back to the
// next family, and two fallbacks of different widths give it away.
EM_JS(int, plok_face_draws, (const char* family, int px, int character), {
  const c = Module.plok.newCanvas(1, 1).getContext("2d");
  const widths = ["monospace", "serif"].map(fallback => {
    c.font = px + 'px "' + UTF8ToString(family) + '", ' + fallback;
    return c.measureText(String.fromCodePoint(character)).width;
  });
  return widths[0] === widths[1] ? 1 : 0;
});
// clang-format on
}  // namespace

// An opened face: its CSS font and line height.
class TTextRenderer {
public:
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
  const int px = Height < 0 ? -Height : Height;
  auto renderer = std::make_shared<TTextRenderer>(ShippedFace, px);
  if (!plok_load_face(renderer->Css.c_str(), MustCover.c_str()))
    throw EPlatformError(
        Tr("the game's font \"%s\" (the plokgothic file beside the page) could not be loaded", {ShippedFace}));
  FRenderer = std::move(renderer);
}

bool TFont::Draws(char32_t Character) {
  const TTextRenderer& face = Renderer();
  return plok_face_draws(face.Family.c_str(), face.Px, static_cast<int>(Character)) != 0;
}

int RunWidth(TFont& Font, std::string_view Text, double Scale) {
  if (Text.empty()) return 0;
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
  FSurface = nullptr;
  if (FWidth > 0 && FHeight > 0)
    FSurface = new TNativeSurface{plok_new_surface(DeviceWidth(), DeviceHeight()), DeviceWidth(), DeviceHeight()};
}

}  // namespace vcl
