#include "platform/Graphics.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/Messages.h"
#include "platform/sdl/FontFinder.h"
#include "platform/sdl/Native.h"
#include "platform/TextRuns.h"

namespace vcl {

namespace {
constexpr std::size_t MaxCachedRuns = 128;  // the art's lines, score lines and some slack

SDL_Rect ToSdl(const TRect& r) { return SDL_Rect{r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top}; }

Uint32 Mapped(const SDL_Surface* surface, TColor c) {
  return SDL_MapRGB(surface->format, GetRValue(c), GetGValue(c), GetBValue(c));
}
}  // namespace

// Hashing that finds a run by its string_view, with no string made for the look-up.
struct TRunHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// One run of text as the horizontal stretches of its inked pixels, relative to its top-left.
struct TInkRun {
  struct TSpan {
    int Y, X, Length;
  };
  int Width = 0, Height = 0;
  std::vector<TSpan> Spans;
};

// An opened face with the ink of the runs of text drawn with it.
// Glyphs are crisp, unsmoothed: small Japanese text art stays sharp on black, the way bitmap
// gothic faces showed it, and every pixel of a target is exactly its grey. A run is rendered
// once and kept as the spans of its ink, so drawing it in any colour is a few short fills: a
// frame's text costs little next to filling and copying the field.
class TTextRenderer {
public:
  TTextRenderer(TTF_Font* font, TFontFace face) : Face(std::move(face)), FFont(font) {}
  ~TTextRenderer() { TTF_CloseFont(FFont); }
  TTextRenderer(const TTextRenderer&) = delete;
  TTextRenderer& operator=(const TTextRenderer&) = delete;

  const TFontFace Face;  // where it was opened from, to open it again at another size

  int LineHeight() const { return TTF_FontHeight(FFont); }
  bool HasGlyph(char32_t c) const { return TTF_GlyphIsProvided32(FFont, c) != 0; }

  // Widths are cached too: word-wrapping measures the same few runs on every frame.
  int Measure(std::string_view text) {
    if (text.empty()) return 0;
    if (auto found = FWidths.find(text); found != FWidths.end()) return found->second;
    if (FWidths.size() >= MaxCachedRuns) FWidths.clear();
    std::string key(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(FFont, key.c_str(), &w, &h) != 0) w = 0;
    FWidths.emplace(std::move(key), w);
    return w;
  }

  // The run's ink, owned by the cache; nullptr for text that draws nothing.
  const TInkRun* Run(std::string_view text) {
    if (text.empty()) return nullptr;
    auto found = FRuns.find(text);
    if (found == FRuns.end()) {
      if (FRuns.size() >= MaxCachedRuns) FRuns.clear();
      found = FRuns.emplace(std::string(text), Render(std::string(text))).first;
    }
    return found->second.Width > 0 ? &found->second : nullptr;
  }

private:
  TInkRun Render(const std::string& text) {
    TInkRun ink;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = TTF_RenderUTF8_Solid(FFont, text.c_str(), white);
    if (rendered == nullptr) return ink;
    ink.Width = rendered->w;
    ink.Height = rendered->h;
    // An 8-bit image: entry 0 is the transparent background, anything else ink.
    for (int y = 0; y < rendered->h; ++y) {
      const Uint8* row = static_cast<const Uint8*>(rendered->pixels) + static_cast<std::ptrdiff_t>(y) * rendered->pitch;
      for (int x = 0; x < rendered->w;) {
        if (row[x] == 0) {
          ++x;
          continue;
        }
        const int start = x;
        while (x < rendered->w && row[x] != 0) ++x;
        ink.Spans.push_back({y, start, x - start});
      }
    }
    SDL_FreeSurface(rendered);
    return ink;
  }

  TTF_Font* FFont;
  std::unordered_map<std::string, TInkRun, TRunHash, std::equal_to<>> FRuns;
  std::unordered_map<std::string, int, TRunHash, std::equal_to<>> FWidths;
};

void StartText() {
  if (TTF_Init() != 0) throw EPlatformError(Tr("cannot start text drawing: %s", {TTF_GetError()}));
}

void StopText() { TTF_Quit(); }

namespace {
std::shared_ptr<TTextRenderer> OpenFace(const TFontFace& face, int px) {
  TTF_Font* font = TTF_OpenFontIndex(face.File.c_str(), px, face.Index);
  if (font == nullptr)
    throw EPlatformError(std::ranges::find(PackagedFontFiles(), face.File) != PackagedFontFiles().end()
                             ? Tr("cannot open the font %s: %s; reinstall the package fonts-ipafont-gothic",
                                  {face.File, TTF_GetError()})
                             : Tr("cannot open the font %s: %s; reinstall the package that installed it, or "
                                  "install fonts-ipafont-gothic",
                                  {face.File, TTF_GetError()}));
  TTF_SetFontHinting(font, TTF_HINTING_NORMAL);
  return std::make_shared<TTextRenderer>(font, face);
}
}  // namespace

void TFont::Realize() {
  if (FRenderer) return;
  const auto face = FindFontFace(Name, MustCover, PackagedFontFiles());
  if (!face)
    throw EPlatformError(Tr("no proportional Japanese gothic font with every character the game draws was found "
                            "(looked for %s, then any other; fixed-width faces do not serve); "
                            "install the package fonts-ipafont-gothic",
                            {Name}));
  FRenderer = OpenFace(*face, std::abs(Height));
}

std::shared_ptr<TTextRenderer> ResizedFace(const TTextRenderer& Face, int Px) { return OpenFace(Face.Face, Px); }

bool TFont::Draws(char32_t Character) { return Renderer().HasGlyph(Character); }

void TCanvas::FillRect(const TRect& Rect) {
  SDL_Surface* target = Sdl(Target());
  if (target == nullptr) return;
  const SDL_Rect r = ToSdl(ToDevice(Rect, Scale()));
  SDL_FillRect(target, &r, Mapped(target, Brush.Color));
  Changed();
}

void TCanvas::DrawRun(int FieldX, int FieldY, std::string_view Text, const TRect& FieldClip) {
  SDL_Surface* target = Sdl(Target());
  const double s = Scale();
  const TInkRun* run = Font.Renderer(s).Run(Text);
  if (target == nullptr || run == nullptr) return;
  const int X = ToDevice(FieldX, s), Y = ToDevice(FieldY, s);
  const TRect Clip = ToDevice(FieldClip, s);
  const int left = std::max(Clip.Left, 0), top = std::max(Clip.Top, 0);
  const int right = std::min(Clip.Right, target->w), bottom = std::min(Clip.Bottom, target->h);
  if (Brush.Style == bsSolid) {
    SDL_Rect box{std::max(X, left), std::max(Y, top), 0, 0};
    box.w = std::min(X + run->Width, right) - box.x;
    box.h = std::min(Y + run->Height, bottom) - box.y;
    if (box.w > 0 && box.h > 0) SDL_FillRect(target, &box, Mapped(target, Brush.Color));
  }
  const Uint32 ink = Mapped(target, Font.Color);
  const bool fourBytes = target->format->BytesPerPixel == 4;  // bitmaps always; windows nearly always
  auto* pixels = static_cast<Uint8*>(target->pixels);
  const auto row = [&](int y) { return reinterpret_cast<Uint32*>(pixels + static_cast<std::ptrdiff_t>(y) * target->pitch); };
  if (fourBytes && X >= left && Y >= top && X + run->Width <= right && Y + run->Height <= bottom) {
    // The whole run inside the clip, as nearly every run of a frame is: no clipping per span.
    for (const TInkRun::TSpan& span : run->Spans) {
      Uint32* at = row(Y + span.Y) + X + span.X;
      std::fill(at, at + span.Length, ink);
    }
    return;
  }
  for (const TInkRun::TSpan& span : run->Spans) {
    const int y = Y + span.Y;
    if (y < top || y >= bottom) continue;
    const int from = std::max(X + span.X, left), to = std::min(X + span.X + span.Length, right);
    if (from >= to) continue;
    if (fourBytes) {
      std::fill(row(y) + from, row(y) + to, ink);
    } else {
      const SDL_Rect stretch{from, y, to - from, 1};
      SDL_FillRect(target, &stretch, ink);
    }
  }
}

void TCanvas::Draw(int X, int Y, const TBitmap& Graphic) {
  SDL_Surface* target = Sdl(Target());
  if (target == nullptr || Graphic.Surface() == nullptr) return;
  SDL_Rect at{ToDevice(X, Scale()), ToDevice(Y, Scale()), Graphic.DeviceWidth(), Graphic.DeviceHeight()};
  SDL_BlitSurface(Sdl(Graphic.Surface()), nullptr, target, &at);
  Changed();
}

TColor TCanvas::Pixels(int X, int Y) {
  SDL_Surface* target = Sdl(Target());
  if (target == nullptr || X < 0 || Y < 0 || X >= target->w || Y >= target->h) return clBlack;
  Uint32 pixel = 0;
  const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(Y) * target->pitch + static_cast<std::ptrdiff_t>(X) * 4;
  std::memcpy(&pixel, static_cast<const Uint8*>(target->pixels) + offset, 4);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(pixel, target->format, &r, &g, &b);
  return RGB(r, g, b);
}

TBitmap::~TBitmap() { SDL_FreeSurface(Sdl(FSurface)); }

void TBitmap::Resize() {
  SDL_FreeSurface(Sdl(FSurface));
  FSurface = nullptr;
  if (FWidth > 0 && FHeight > 0) {
    FSurface = Native(SDL_CreateRGBSurfaceWithFormat(0, DeviceWidth(), DeviceHeight(), 32, SDL_PIXELFORMAT_RGB888));
    if (FSurface == nullptr) throw EPlatformError(Tr("cannot create a bitmap: %s", {SDL_GetError()}));
  }
}

int RunWidth(TFont& Font, std::string_view Text, double Scale) { return Font.Renderer(Scale).Measure(Text); }

int LineHeight(TFont& Font, double Scale) { return Font.Renderer(Scale).LineHeight(); }

}  // namespace vcl
