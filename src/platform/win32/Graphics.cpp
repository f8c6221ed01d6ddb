#include "platform/Graphics.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Messages.h"
#include "platform/win32/Win32.h"

namespace vcl {

namespace {
RECT Win32Rect(const TRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }

// Every character of Text (UTF-16) that is not a line end has a glyph of the font selected in dc.
bool Covers(::HDC dc, const std::wstring& text) {
  std::wstring needed;
  for (wchar_t c : text)
    if (c != L'\r' && c != L'\n') needed += c;
  std::vector<WORD> glyphs(needed.size());
  if (GetGlyphIndicesW(dc, needed.c_str(), static_cast<int>(needed.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
    return false;
  return std::none_of(glyphs.begin(), glyphs.end(), [](WORD g) { return g == 0xFFFF; });
}

HFONT CreateFace(const std::wstring& face, int height) {
  LOGFONTW description{};
  description.lfHeight = height;
  description.lfWeight = FW_NORMAL;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfQuality = NONANTIALIASED_QUALITY;  // crisp: every pixel of a target is its exact grey
  face.copy(description.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&description);
}

// A proportional face that draws every character the game needs; nullptr when Face is not one.
HFONT OpenFace(const std::wstring& face, int height, const std::wstring& mustCover) {
  HFONT font = CreateFace(face, height);
  if (font == nullptr) return nullptr;
  ::HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  // TMPF_FIXED_PITCH set means a variable pitch, as the documentation warns.
  const bool good = GetTextMetricsW(dc, &metrics) && (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0 &&
                    Covers(dc, mustCover);
  SelectObject(dc, previous);
  DeleteDC(dc);
  if (!good) DeleteObject(font);
  return good ? font : nullptr;
}

// The proportional Japanese gothic faces installed, as GDI lists them.
std::vector<std::wstring> InstalledGothicFaces() {
  std::vector<std::wstring> faces;
  LOGFONTW wanted{};
  wanted.lfCharSet = SHIFTJIS_CHARSET;
  ::HDC dc = CreateCompatibleDC(nullptr);
  EnumFontFamiliesExW(
      dc, &wanted,
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM list) -> int {
        const std::wstring name = font->lfFaceName;
        const bool gothic = name.find(L"Gothic") != std::wstring::npos || name.find(L"\u30B4\u30B7\u30C3\u30AF") != std::wstring::npos;
        if (gothic && name[0] != L'@' && (font->lfPitchAndFamily & 3) != FIXED_PITCH)
          reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(name);
        return 1;
      },
      reinterpret_cast<LPARAM>(&faces), 0);
  DeleteDC(dc);
  return faces;
}
}  // namespace

// An opened face.
class TTextRenderer {
public:
  TTextRenderer(HFONT font, std::wstring face) : Face(std::move(face)), FFont(font) {}
  ~TTextRenderer() { DeleteObject(FFont); }
  TTextRenderer(const TTextRenderer&) = delete;
  TTextRenderer& operator=(const TTextRenderer&) = delete;
  HFONT Handle() const { return FFont; }
  const std::wstring Face;  // the face's name, to open it again at another size

private:
  HFONT FFont;
};

HFONT FontHandle(TFont& Font, double Scale) { return Font.Renderer(Scale).Handle(); }

std::shared_ptr<TTextRenderer> ResizedFace(const TTextRenderer& Face, int Px) {
  HFONT font = CreateFace(Face.Face, -Px);
  if (font == nullptr) throw EPlatformError(Tr("cannot open the font at %s pixels", {std::to_string(Px)}));
  return std::make_shared<TTextRenderer>(font, Face.Face);
}

TNativeSurface::TNativeSurface(int width, int height) : Width(width), Height(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  Dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  Bitmap = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (Dc == nullptr || Bitmap == nullptr) {
    if (Dc) DeleteDC(Dc);
    throw EPlatformError(Tr("cannot create a bitmap of %s x %s", {std::to_string(width), std::to_string(height)}));
  }
  Bits = static_cast<std::uint32_t*>(bits);
  Previous = SelectObject(Dc, Bitmap);
}

TNativeSurface::~TNativeSurface() {
  SelectObject(Dc, Previous);
  DeleteObject(Bitmap);
  DeleteDC(Dc);
}

void StartText() {}  // GDI needs no starting

void StopText() {}

void TFont::Realize() {
  if (FRenderer) return;
  const std::wstring cover = Wide(MustCover);
  // The designed face first, then the one the game names, then the usual Windows gothics, then any.
  std::vector<std::wstring> faces{L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", Wide(Name), L"Yu Gothic UI",
                                  L"Meiryo UI", L"MS UI Gothic"};
  for (std::wstring& face : InstalledGothicFaces()) faces.push_back(std::move(face));
  for (const std::wstring& face : faces) {
    if (HFONT font = OpenFace(face, Height, cover)) {
      FRenderer = std::make_shared<TTextRenderer>(font, face);
      return;
    }
  }
  throw EPlatformError(Tr("no proportional Japanese gothic font with every character the game draws was found; "
                          "install a Japanese font such as MS PGothic, Yu Gothic UI or IPAPGothic"));
}

bool TFont::Draws(char32_t Character) {
  if (Character > 0xFFFF) return false;
  ::HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, FontHandle(*this, 1.0));
  const bool drawn = Covers(dc, std::wstring(1, static_cast<wchar_t>(Character)));
  SelectObject(dc, previous);
  DeleteDC(dc);
  return drawn;
}

namespace {
// Selects the canvas's font (at the canvas's scale) and colours into the surface's DC for one
// text call, and the DC's previous font back afterwards: a font still selected into a DC cannot
// be deleted.
class TTextSetup {
public:
  TTextSetup(TCanvas& canvas, ::HDC dc) : FDc(dc), FPrevious(SelectObject(dc, FontHandle(canvas.Font, canvas.Scale()))) {
    SetTextColor(dc, canvas.Font.Color);
    SetBkColor(dc, canvas.Brush.Color);
    SetBkMode(dc, canvas.Brush.Style == bsClear ? TRANSPARENT : OPAQUE);
  }
  ~TTextSetup() { SelectObject(FDc, FPrevious); }
  TTextSetup(const TTextSetup&) = delete;
  TTextSetup& operator=(const TTextSetup&) = delete;

private:
  ::HDC FDc;
  HGDIOBJ FPrevious;
};
}  // namespace

void TCanvas::FillRect(const TRect& Rect) {
  TNativeSurface* target = Target();
  if (target == nullptr) return;
  HBRUSH brush = CreateSolidBrush(Brush.Color);
  const RECT r = Win32Rect(ToDevice(Rect, Scale()));
  ::FillRect(target->Dc, &r, brush);
  DeleteObject(brush);
  Changed();
}

void TCanvas::DrawRun(int X, int Y, std::string_view Text, const TRect& Clip) {
  TNativeSurface* target = Target();
  if (target == nullptr) return;
  const TTextSetup setup(*this, target->Dc);
  const std::wstring text = Wide(Text);
  const double s = Scale();
  const RECT clip = Win32Rect(ToDevice(Clip, s));
  ExtTextOutW(target->Dc, ToDevice(X, s), ToDevice(Y, s), ETO_CLIPPED, &clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

void TCanvas::TextOut(int X, int Y, std::string_view Text) {
  TNativeSurface* target = Target();
  if (target == nullptr) return;
  const TTextSetup setup(*this, target->Dc);
  const std::wstring text = Wide(Text);
  TextOutW(target->Dc, ToDevice(X, Scale()), ToDevice(Y, Scale()), text.c_str(), static_cast<int>(text.size()));
  Changed();
}

namespace {
// Widths and the line height in field pixels: the face at its own size.
class TFieldMetrics {
public:
  explicit TFieldMetrics(TFont& font) : FDc(CreateCompatibleDC(nullptr)), FPrevious(SelectObject(FDc, FontHandle(font))) {}
  ~TFieldMetrics() {
    SelectObject(FDc, FPrevious);
    DeleteDC(FDc);
  }
  TFieldMetrics(const TFieldMetrics&) = delete;
  TFieldMetrics& operator=(const TFieldMetrics&) = delete;
  int Width(std::string_view utf8) const {
    const std::wstring text = Wide(utf8);
    SIZE size{};
    GetTextExtentPoint32W(FDc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  int LineHeight() const {
    TEXTMETRICW metrics{};
    GetTextMetricsW(FDc, &metrics);
    return metrics.tmHeight;
  }

private:
  ::HDC FDc;
  HGDIOBJ FPrevious;
};
}  // namespace

int TCanvas::TextWidth(std::string_view Text) { return TFieldMetrics(Font).Width(Text); }

void TCanvas::Draw(int X, int Y, const TBitmap& Graphic) {
  TNativeSurface* target = Target();
  if (target == nullptr || Graphic.Surface() == nullptr) return;
  BitBlt(target->Dc, ToDevice(X, Scale()), ToDevice(Y, Scale()), Graphic.DeviceWidth(), Graphic.DeviceHeight(),
         Graphic.Surface()->Dc, 0, 0, SRCCOPY);
  Changed();
}

TColor TCanvas::Pixels(int X, int Y) {
  TNativeSurface* target = Target();
  if (target == nullptr || X < 0 || Y < 0 || X >= target->Width || Y >= target->Height) return clBlack;
  GdiFlush();  // GDI may still be drawing into the bits
  const std::uint32_t p = target->Bits[static_cast<std::ptrdiff_t>(Y) * target->Width + X];
  return RGB(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p));
}

TBitmap::~TBitmap() { delete FSurface; }

void TBitmap::Resize() {
  delete FSurface;
  FSurface = nullptr;
  if (FWidth > 0 && FHeight > 0) {
    FSurface = new TNativeSurface(DeviceWidth(), DeviceHeight());  // black, as a DIB section starts
  }
}

int DrawTextA(HDC hdc, const char* lpchText, int cchText, TRect* lpRect, UINT uFormat) {
  if (hdc == nullptr || lpchText == nullptr || lpRect == nullptr) return 0;
  TNativeSurface* target = hdc->Target();
  if (target == nullptr) return 0;
  const std::string_view utf8 = cchText < 0 ? std::string_view(lpchText) : std::string_view(lpchText, static_cast<std::size_t>(cchText));
  const double s = hdc->Scale();
  if (s != 1.0) {
    // Lines broken in field pixels, by the face at its own size, then each drawn with the face at
    // the scale: the layout is the same on every screen.
    const TFieldMetrics metrics(hdc->Font);
    const int height = hdc->DrawWrapped(utf8, *lpRect, (uFormat & DT_WORDBREAK) != 0,
                                        [&](std::string_view run) { return metrics.Width(run); }, metrics.LineHeight());
    hdc->Changed();
    return height;
  }
  const TTextSetup setup(*hdc, target->Dc);
  const std::wstring text = Wide(utf8);
  RECT r = Win32Rect(*lpRect);
  const int height = DrawTextW(target->Dc, text.c_str(), static_cast<int>(text.size()), &r, uFormat);
  hdc->Changed();
  return height;
}

}  // namespace vcl
