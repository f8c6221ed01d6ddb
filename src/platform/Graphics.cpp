#include "platform/Graphics.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/FontFinder.h"
#include "platform/TextLayout.h"

namespace {
constexpr std::size_t MaxCachedRuns = 128;  // the art's lines, score lines and some slack

SDL_Rect ToSdl(const TRect& r) { return SDL_Rect{r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top}; }

Uint32 Mapped(const SDL_Surface* surface, TColor c) {
  return SDL_MapRGB(surface->format, GetRValue(c), GetGValue(c), GetBValue(c));
}
}  // namespace

// An opened face with the images of the runs of text drawn with it.
// Glyphs are crisp, unsmoothed: small Japanese text art stays sharp on black, the way bitmap
// gothic faces showed it, and every pixel of a target is exactly its grey. A run is rendered
// once as an 8-bit image whose entry 0 is transparent and entry 1 the ink; drawing it in a
// colour only changes entry 1, so a target fading through 256 greys is rendered once.
class TTextRenderer {
public:
  explicit TTextRenderer(TTF_Font* font) : FFont(font) {}
  ~TTextRenderer() {
    Forget();
    TTF_CloseFont(FFont);
  }
  TTextRenderer(const TTextRenderer&) = delete;
  TTextRenderer& operator=(const TTextRenderer&) = delete;

  int LineHeight() const { return TTF_FontHeight(FFont); }

  // Widths are cached too: word-wrapping measures the same few runs on every frame.
  int Measure(std::string_view text) {
    if (text.empty()) return 0;
    std::string key(text);
    if (auto found = FWidths.find(key); found != FWidths.end()) return found->second;
    if (FWidths.size() >= MaxCachedRuns) FWidths.clear();
    int w = 0, h = 0;
    if (TTF_SizeUTF8(FFont, key.c_str(), &w, &h) != 0) w = 0;
    FWidths.emplace(std::move(key), w);
    return w;
  }

  // The run in the given colour, owned by the cache; nullptr for text that draws nothing.
  SDL_Surface* Run(std::string_view text, TColor colour) {
    if (text.empty()) return nullptr;
    std::string key(text);
    auto found = FRuns.find(key);
    if (found == FRuns.end()) {
      if (FRuns.size() >= MaxCachedRuns) Forget();
      const SDL_Color ink{255, 255, 255, 255};
      SDL_Surface* rendered = TTF_RenderUTF8_Solid(FFont, key.c_str(), ink);
      found = FRuns.emplace(std::move(key), rendered).first;
    }
    SDL_Surface* run = found->second;
    if (run != nullptr && run->format->palette != nullptr) {
      const SDL_Color ink{GetRValue(colour), GetGValue(colour), GetBValue(colour), 255};
      SDL_SetPaletteColors(run->format->palette, &ink, 1, 1);
    }
    return run;
  }

private:
  void Forget() {
    for (auto& [text, run] : FRuns) SDL_FreeSurface(run);
    FRuns.clear();
  }
  TTF_Font* FFont;
  std::unordered_map<std::string, SDL_Surface*> FRuns;
  std::unordered_map<std::string, int> FWidths;
};

void TFont::Assign(const TFont& Source) {
  Name = Source.Name;
  Height = Source.Height;
  Color = Source.Color;
  Charset = Source.Charset;
  MustCover = Source.MustCover;
  FRenderer = Source.FRenderer;
}

void TFont::Realize() {
  if (FRenderer) return;
  const auto face = FindFontFace(Name, MustCover);
  if (!face)
    throw EPlatformError("no Japanese gothic font with every character the game draws was found; "
                         "install the package fonts-ipafont-gothic");
  TTF_Font* font = TTF_OpenFontIndex(face->File.c_str(), std::abs(Height), face->Index);
  if (font == nullptr)
    throw EPlatformError("cannot open the font " + face->File + ": " + TTF_GetError() +
                         "; reinstall the package fonts-ipafont-gothic");
  TTF_SetFontHinting(font, TTF_HINTING_NORMAL);
  FRenderer = std::make_shared<TTextRenderer>(font);
}

TTextRenderer& TFont::Renderer() {
  Realize();
  return *FRenderer;
}

void TCanvas::FillRect(const TRect& Rect) {
  SDL_Surface* target = Target();
  if (target == nullptr) return;
  const SDL_Rect r = ToSdl(Rect);
  SDL_FillRect(target, &r, Mapped(target, Brush.Color));
  Changed();
}

void TCanvas::DrawRun(int X, int Y, std::string_view Text, const TRect& Clip) {
  SDL_Surface* target = Target();
  SDL_Surface* run = Font.Renderer().Run(Text, Font.Color);
  if (target == nullptr || run == nullptr) return;
  const SDL_Rect clip = ToSdl(Clip);
  SDL_SetClipRect(target, &clip);
  SDL_Rect at{X, Y, run->w, run->h};
  if (Brush.Style == bsSolid) {
    SDL_Rect box = at;
    SDL_FillRect(target, &box, Mapped(target, Brush.Color));  // SDL clips the box to Clip
  }
  SDL_BlitSurface(run, nullptr, target, &at);
  SDL_SetClipRect(target, nullptr);
}

void TCanvas::TextOut(int X, int Y, std::string_view Text) {
  const int width = Font.Renderer().Measure(Text);
  DrawRun(X, Y, Text, TRect{X, Y, X + width, Y + Font.Renderer().LineHeight()});
  Changed();
}

int TCanvas::TextWidth(std::string_view Text) { return Font.Renderer().Measure(Text); }

void TCanvas::Draw(int X, int Y, const TBitmap& Graphic) {
  SDL_Surface* target = Target();
  if (target == nullptr || Graphic.Surface() == nullptr) return;
  SDL_Rect at{X, Y, Graphic.Width(), Graphic.Height()};
  SDL_BlitSurface(Graphic.Surface(), nullptr, target, &at);
  Changed();
}

TColor TCanvas::Pixels(int X, int Y) {
  SDL_Surface* target = Target();
  if (target == nullptr || X < 0 || Y < 0 || X >= target->w || Y >= target->h) return clBlack;
  Uint32 pixel = 0;
  const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(Y) * target->pitch + static_cast<std::ptrdiff_t>(X) * 4;
  std::memcpy(&pixel, static_cast<const Uint8*>(target->pixels) + offset, 4);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(pixel, target->format, &r, &g, &b);
  return RGB(r, g, b);
}

namespace {
class TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(const TBitmap& owner) : FOwner(owner) {}

protected:
  SDL_Surface* Target() override { return FOwner.Surface(); }

private:
  const TBitmap& FOwner;
};
}  // namespace

TBitmap::TBitmap() : FCanvas(std::make_unique<TBitmapCanvas>(*this)) {}

TBitmap::~TBitmap() { SDL_FreeSurface(FSurface); }

void TBitmap::SetWidth(int Value) {
  FWidth = std::max(Value, 0);
  Resize();
}

void TBitmap::SetHeight(int Value) {
  FHeight = std::max(Value, 0);
  Resize();
}

void TBitmap::Resize() {
  SDL_FreeSurface(FSurface);
  FSurface = nullptr;
  if (FWidth > 0 && FHeight > 0) {
    FSurface = SDL_CreateRGBSurfaceWithFormat(0, FWidth, FHeight, 32, SDL_PIXELFORMAT_RGB888);
    if (FSurface == nullptr) throw EPlatformError(std::string("cannot create a bitmap: ") + SDL_GetError());
  }
}

int DrawTextA(HDC hdc, const char* lpchText, int cchText, TRect* lpRect, UINT uFormat) {
  if (hdc == nullptr || lpchText == nullptr || lpRect == nullptr) return 0;
  const std::string_view text(lpchText, cchText < 0 ? std::strlen(lpchText) : static_cast<std::size_t>(cchText));
  TTextRenderer& renderer = hdc->Font.Renderer();
  const int width = (uFormat & DT_WORDBREAK) != 0 ? lpRect->Right - lpRect->Left : INT32_MAX;
  const auto lines = WrapLines(text, width, [&](std::string_view run) { return renderer.Measure(run); });
  const int lineHeight = renderer.LineHeight();
  int y = lpRect->Top;
  for (std::string_view line : lines) {
    if (y >= lpRect->Bottom) break;
    hdc->DrawRun(lpRect->Left, y, line, *lpRect);
    y += lineHeight;
  }
  return y - lpRect->Top;
}
