// Colours, fonts, brushes, canvases and off-screen bitmaps, drawn in software.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/System.h"

// <windows.h> makes TextOut a macro for TextOutA or TextOutW; where it came first, this header
// takes the macro back so that the canvas's TextOut keeps its name.
#ifdef TextOut
#undef TextOut
#endif

namespace vcl {

class TBitmap;
class TTextRenderer;
struct TNativeSurface;  // the backend's pixel surface; only the backend sees inside

// A failure of the platform that the game cannot play on without (no display, no font).
class EPlatformError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

using TColor = std::uint32_t;  // 0x00BBGGRR, as Windows' COLORREF
// The names are in parentheses so that <windows.h>'s macros of the same names and meaning, in
// whichever order a Win32 backend includes the two, never rewrite these definitions.
constexpr TColor(RGB)(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}
constexpr std::uint8_t(GetRValue)(TColor c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t(GetGValue)(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t(GetBValue)(TColor c) { return static_cast<std::uint8_t>(c >> 16); }

constexpr TColor clBlack = (RGB)(0, 0, 0);
constexpr TColor clWhite = (RGB)(255, 255, 255);
constexpr TColor clRed = (RGB)(255, 0, 0);
constexpr TColor clBtnFace = (RGB)(240, 240, 240);
constexpr TColor clWindowText = clBlack;

// The game draws in field pixels; screens have more or fewer device pixels per field pixel than
// the 96-dpi screen the game was designed on. The display scale is that factor for the screen the
// main form is on: the backend sets it when the form is made and whenever the window comes to a
// screen of another scale. Bitmaps follow it at their next drawing; canvases draw every
// coordinate, fill and text run at that many device pixels per field pixel. At 1 every pixel is
// exactly what an unscaled build draws.
double DisplayScale();
void SetDisplayScale(double Scale);
// A field pixel's first device pixel, and the field pixel that holds a device pixel.
int ToDevice(int Field, double Scale);
TRect ToDevice(const TRect& Field, double Scale);
int ToField(int Device, double Scale);

enum TBrushStyle : std::uint8_t { bsSolid, bsClear };

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;  // bsClear: text is drawn without a background box
};

// A font as the game describes it; Realize finds and opens the face.
class TFont {
public:
  std::string Name;          // preferred family
  int Height = -16;          // negative: character height in pixels
  TColor Color = clWindowText;
  std::string MustCover;     // UTF-8 text the face must have every character of

  // Copies the description and shares the opened face.
  void Assign(const TFont& Source);
  // Opens the face now; throws EPlatformError naming the font package when none qualifies.
  void Realize();
  // The opened face, realizing it on first use: its metrics lay out text in field pixels.
  TTextRenderer& Renderer();
  // The same face at Scale times the size, which draws text on a surface of that display scale.
  TTextRenderer& Renderer(double Scale);
  // Whether the face has its own glyph for Character (Unicode).
  bool Draws(char32_t Character);

private:
  std::shared_ptr<TTextRenderer> FRenderer;
  std::shared_ptr<TTextRenderer> FScaled;  // the face at FScaledPx, once a scaled surface asked
  int FScaledPx = 0;
};

// The backend's side of TFont::Renderer(Scale): Face opened again at Px pixels.
std::shared_ptr<TTextRenderer> ResizedFace(const TTextRenderer& Face, int Px);

// Starts text drawing (the font rasterizer); fonts can be opened and text drawn until StopText.
// Throws EPlatformError when it cannot start. Needs no display.
void StartText();
// Stops text drawing; every font opened must be gone by then.
void StopText();

// Draws on a pixel surface. HDC is the canvas itself.
class TCanvas {
public:
  TBrush Brush;
  TFont Font;

  virtual ~TCanvas() = default;
  TCanvas* Handle() { return this; }

  void FillRect(const TRect& Rect);  // with Brush.Color, clipped to the surface
  // Draws one line of text with its top-left at (X, Y) in Font.Color; with Brush.Style bsSolid
  // on a box of Brush.Color.
  void TextOut(int X, int Y, std::string_view Text);
  // Copies the whole of Graphic with its top-left at (X, Y).
  void Draw(int X, int Y, const TBitmap& Graphic);
  int TextWidth(std::string_view Text);
  // Reading back one device pixel, for tests and tools; clBlack outside the surface.
  TColor Pixels(int X, int Y);
  // Device pixels per field pixel of the surface drawn on.
  virtual double Scale() { return 1.0; }

  // Draws a run of text clipped to Clip, as TextOut and the word-wrapping DrawTextA do.
  void DrawRun(int X, int Y, std::string_view Text, const TRect& Clip);
  // What DrawTextA does for backends that draw a run at a time: lines broken where Measure (field
  // pixels) says a word passes the right edge when WordBreak, LineHeight apart, each drawn with
  // DrawRun, all clipped to Rect. Returns the height of the text drawn.
  int DrawWrapped(std::string_view Text, const TRect& Rect, bool WordBreak,
                  const std::function<int(std::string_view)>& Measure, int LineHeight);

  // Draws into the canvas's own surface, as its methods do.
  friend int DrawTextA(TCanvas* hdc, const char* lpchText, int cchText, TRect* lpRect, std::uint32_t uFormat);

protected:
  virtual TNativeSurface* Target() = 0;
  virtual void Changed() {}  // after drawing that must reach the screen
};

// An off-screen 32-bit surface with its own canvas. Its size is in field pixels; its surface
// holds Width x Height field pixels at the display scale it was last drawn at.
class TBitmap : public TObject {
public:
  TBitmap();
  ~TBitmap() override;

  void SetWidth(int Value);
  void SetHeight(int Value);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  double Scale() const { return FScale; }
  int DeviceWidth() const { return ToDevice(FWidth, FScale); }
  int DeviceHeight() const { return ToDevice(FHeight, FScale); }
  TCanvas* Canvas() { return FCanvas.get(); }
  TNativeSurface* Surface() const { return FSurface; }
  // Called before drawing: a display scale that changed makes a new surface (its pixels
  // undefined, as after SetWidth), so a frame is always composed at the scale it is shown at.
  void FollowDisplayScale();

private:
  void Resize();
  int FWidth = 0;
  int FHeight = 0;
  double FScale = 1.0;
  TNativeSurface* FSurface = nullptr;
  std::unique_ptr<TCanvas> FCanvas;
};

using HDC = TCanvas*;
using UINT = std::uint32_t;
#ifndef DT_WORDBREAK  // <windows.h>'s macro, where it came first, has the same value
constexpr UINT DT_WORDBREAK = 0x0010;
#endif

// Draws text into *lpRect of the canvas hdc: left and top aligned, a new line at every CR LF,
// with DT_WORDBREAK a break at the last space before a word that would pass the right edge;
// lines one font line height apart, all clipped to the rectangle. cchText -1: up to the NUL.
// Returns the height of the text drawn.
int DrawTextA(HDC hdc, const char* lpchText, int cchText, TRect* lpRect, UINT uFormat);

}  // namespace vcl
