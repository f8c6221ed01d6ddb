#include "platform/Forms.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "platform/ScaleFit.h"
#include "platform/Sound.h"
#include "platform/win32/Dpi.h"
#include "platform/win32/Pointer.h"
#include "platform/win32/Win32.h"

namespace vcl {

namespace {
HICON applicationIcon = nullptr;       // MAINICON: the window's caption and taskbar
HICON applicationIconSmall = nullptr;

// The window itself as a canvas, in device pixels. It draws into a copy of the window's picture,
// shown at once and shown again whenever Windows asks the window to paint: an uncovered window
// gets its last frame back, never a blank.
class TWindowCanvas : public TCanvas {
public:
  TWindowCanvas(TNativeWindow*& window, int width, int height)
      : FWindow(window), FPicture(std::make_unique<TNativeSurface>(width, height)) {}
  void Paint(::HDC dc) { BitBlt(dc, 0, 0, FPicture->Width, FPicture->Height, FPicture->Dc, 0, 0, SRCCOPY); }
  double Scale() override { return FScale; }
  // A new picture for the field at another scale, in the form's colour until the next frame.
  void Rescale(double scale, int fieldWidth, int fieldHeight, TColor background) {
    FScale = scale;
    FPicture = std::make_unique<TNativeSurface>(ToDevice(fieldWidth, scale), ToDevice(fieldHeight, scale));
    Brush.Color = background;
    FillRect(TRect{0, 0, fieldWidth, fieldHeight});
  }

protected:
  TNativeSurface* Target() override { return FPicture.get(); }
  void Changed() override {
    HWND window = reinterpret_cast<HWND>(FWindow);
    if (window == nullptr || !IsWindowVisible(window)) return;
    ::HDC dc = GetDC(window);
    Paint(dc);
    ReleaseDC(window, dc);
  }

private:
  TNativeWindow*& FWindow;
  std::unique_ptr<TNativeSurface> FPicture;
  double FScale = 1.0;
};

TWindowCanvas& WindowCanvas(TCanvas* canvas) { return *static_cast<TWindowCanvas*>(canvas); }

HWND Handle(TNativeWindow* window) { return reinterpret_cast<HWND>(window); }

// The form's style: a caption with the system menu and minimize, no resizing frame.
constexpr DWORD FormStyle(std::uint8_t icons) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (icons & biSystemMenu) style |= WS_SYSMENU;
  if (icons & biMinimize) style |= WS_MINIMIZEBOX;
  if (icons & biMaximize) style |= WS_MAXIMIZEBOX;
  return style;
}

// Every press of every button is one shot; a quick second press comes as a double-click message.
bool IsPress(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK: return true;
    default: return false;
  }
}

TMouseButton ButtonOf(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: return mbRight;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: return mbMiddle;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK: return GET_XBUTTON_WPARAM(wParam) == XBUTTON2 ? mbExtra2 : mbExtra1;
    default: return mbLeft;
  }
}

TShiftState ShiftOf(WPARAM wParam) { return static_cast<TShiftState>(GET_KEYSTATE_WPARAM(wParam)); }

// A cursor's pixels as 0xAARRGGBB, top row first: opaque where it draws, clear where its mask
// leaves the screen as it is.
std::vector<std::uint32_t> CursorPixels(::HCURSOR cursor, int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
  ICONINFO info{};
  if (!GetIconInfo(cursor, &info)) return pixels;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(format.bmiHeader);
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> mask(pixels.size());
  ::HDC dc = GetDC(nullptr);
  if (info.hbmColor) GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(height), pixels.data(), &format, DIB_RGB_COLORS);
  GetDIBits(dc, info.hbmMask, 0, static_cast<UINT>(height), mask.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = (mask[i] & 0xFFFFFF) != 0 ? 0 : 0xFF000000 | (pixels[i] & 0xFFFFFF);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return pixels;
}

// The cursor enlarged by a whole factor without smoothing, each pixel a square of pixels, its
// hotspot the top-left one of the square of the original's hotspot.
::HCURSOR EnlargedCursor(const TCursorImage& cursor, int factor) {
  const auto source = CursorPixels(reinterpret_cast<::HCURSOR>(cursor.Cursor), cursor.Width, cursor.Height);
  const int w = cursor.Width * factor, h = cursor.Height * factor;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = w;
  header.bV5Height = -h;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  ::HDC dc = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (colour == nullptr) return nullptr;
  const int maskStride = ((w + 15) / 16) * 2;  // monochrome rows are whole WORDs
  std::vector<std::uint8_t> maskBits(static_cast<std::size_t>(maskStride * h), 0);
  auto* out = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = source[static_cast<std::size_t>((y / factor) * cursor.Width + x / factor)];
      out[static_cast<std::ptrdiff_t>(y) * w + x] = p;
      if ((p >> 24) == 0) maskBits[static_cast<std::size_t>(y * maskStride + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  HBITMAP mask = CreateBitmap(w, h, 1, 1, maskBits.data());
  ICONINFO info{FALSE, static_cast<DWORD>(cursor.HotX * factor), static_cast<DWORD>(cursor.HotY * factor), mask, colour};
  ::HCURSOR enlarged = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(colour);
  return enlarged;
}

// The reticle as the window shows it: the cursor itself at 100 % and below 150 %, else enlarged
// by the nearest whole factor. The last enlargement is kept.
struct {
  const TCursorImage* Source = nullptr;
  int Factor = 1;
  ::HCURSOR Cursor = nullptr;
} shownCursor;

void ForgetShownCursor() {
  if (shownCursor.Cursor) DestroyCursor(shownCursor.Cursor);
  shownCursor = {};
}

::HCURSOR CursorAtScale(const TCursorImage* cursor, double scale) {
  if (cursor == nullptr || cursor->Cursor == nullptr) return LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
  const int factor = std::max(1, static_cast<int>(std::lround(scale)));
  if (factor == 1) return reinterpret_cast<::HCURSOR>(cursor->Cursor);
  if (shownCursor.Source != cursor || shownCursor.Factor != factor) {
    ForgetShownCursor();
    shownCursor = {cursor, factor, EnlargedCursor(*cursor, factor)};
  }
  return shownCursor.Cursor ? shownCursor.Cursor : reinterpret_cast<::HCURSOR>(cursor->Cursor);
}

// Under Wine a process takes its display driver from the desktop process the first time it needs
// one, and keeps what it got for the rest of its life: the desktop window names its display device
// (a window property) and the device its driver (a registry value). A process that asks while the
// desktop of a freshly made prefix is still starting gets no driver, and every window it makes
// fails without an error code. Windows has no such moment. So under Wine the game first waits,
// up to two seconds, for the desktop to have named both; anything else is left to fail as before.
void WaitForWineDesktop() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) return;
  HMODULE advapi = LoadLibraryW(L"advapi32.dll");
  using RegGetValue = LONG(WINAPI*)(HKEY, LPCWSTR, LPCWSTR, DWORD, LPDWORD, PVOID, LPDWORD);
  const auto getValue = advapi ? reinterpret_cast<RegGetValue>(reinterpret_cast<void*>(GetProcAddress(advapi, "RegGetValueW"))) : nullptr;
  const auto named = [&] {
    const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(GetDesktopWindow(), L"__wine_display_device_guid")));
    wchar_t guid[40] = {};
    if (atom == 0 || GlobalGetAtomNameW(atom, guid, 40) == 0) return false;
    const std::wstring key = L"System\\CurrentControlSet\\Control\\Video\\{" + std::wstring(guid) + L"}\\0000";
    return getValue == nullptr ||
           getValue(HKEY_LOCAL_MACHINE, key.c_str(), L"GraphicsDriver", RRF_RT_REG_SZ, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  };
  const ULONGLONG until = GetTickCount64() + 2000;
  while (!named() && GetTickCount64() < until) ::Sleep(20);
  if (advapi) FreeLibrary(advapi);
}
}  // namespace

namespace {
// Makes the client area exactly the field at the form's scale where the frame Windows drew is not
// the one its size was computed for (a system-DPI frame under Wine, for one).
// The scale the field is drawn at on a monitor of that DPI whose work area is Work: the monitor's,
// or where the window, its frame at that DPI included, would not fit, the largest that does.
double FieldScale(UINT dpi, const RECT& work, const TForm& form, HWND window) {
  const ::DWORD style = static_cast<::DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const TRect field = form.ClientRect();
  return FitScale(dpi / 96.0, [&](double s) {
    const SIZE outer = OuterSize(ToDevice(field.Right, s), ToDevice(field.Bottom, s), style, dpi);
    return TOuterSize{outer.cx, outer.cy};
  }, work.right - work.left, work.bottom - work.top);
}

// The window's outer size with the field at the canvas's scale on a monitor of that DPI.
SIZE FieldWindowSize(TForm& form, HWND window, UINT dpi) {
  const double scale = form.Canvas()->Scale();
  return OuterSize(ToDevice(form.ClientRect().Right, scale), ToDevice(form.ClientRect().Bottom, scale),
                   static_cast<::DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), dpi);
}

// A change of DPI: WM_GETDPISCALEDSIZE asks the window's size for the new DPI before Windows
// moves it, and WM_DPICHANGED gives it the place; both fit it to the same monitor's work area.
// Dragged, the window goes to the monitor under the pointer; else (the scale changed in the
// settings, the window moved by the keyboard or by a program) it stays on its own.
bool dragged = false;
struct TDpiChange {
  UINT dpi;
  RECT work;
};
std::optional<TDpiChange> dpiChange;

RECT DpiChangeWorkArea(HWND window) {
  POINT at{};
  if (dragged) {
    GetCursorPos(&at);
  } else {
    RECT outer{};
    GetWindowRect(window, &outer);
    at = POINT{(outer.left + outer.right) / 2, (outer.top + outer.bottom) / 2};
  }
  return WorkAreaAt(at);
}

void FitClientToField(HWND window, TForm& form) {
  const double scale = form.Canvas()->Scale();
  RECT client{}, outer{};
  GetClientRect(window, &client);
  GetWindowRect(window, &outer);
  const int dw = ToDevice(form.ClientRect().Right, scale) - client.right;
  const int dh = ToDevice(form.ClientRect().Bottom, scale) - client.bottom;
  if (dw != 0 || dh != 0)
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + dw, outer.bottom - outer.top + dh,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

// The form behind a window, kept in the window's user data.
class TFormWindow {
  static constexpr UINT_PTR ModalLoopTimer = 1;

public:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) return DefaultWindowProcedure(window, message, wParam, lParam);
    // The press that activates the window is delivered too. A press Windows made of a touch or a
    // pen is not: the contact was a shot as it landed (WM_POINTERDOWN).
    if (IsPress(message) || message == WM_MOUSEMOVE || message == WM_POINTERUPDATE || message == WM_POINTERDOWN)
      NoteSoundOutputInput();  // the player is still there: the sound output holds its device
    if (IsPress(message)) {
      if (form->OnMouseDown && !MouseMessageFromTouchOrPen()) {
        const double scale = form->Canvas()->Scale();  // presses come in device pixels
        form->OnMouseDown(form, ButtonOf(message, wParam), ShiftOf(wParam), ToField(GET_X_LPARAM(lParam), scale),
                          ToField(GET_Y_LPARAM(lParam), scale));
      }
      return message == WM_XBUTTONDOWN || message == WM_XBUTTONDBLCLK ? TRUE : 0;
    }
    switch (message) {
      // A finger or a pen is a shot the moment it touches, each contact one, as a left press
      // where it lands; Windows would otherwise make a mouse press of it only once it knows the
      // touch is no press-and-hold or pan.
      case WM_POINTERDOWN: {
        const TPointerKind kind = PointerKindOf(GET_POINTERID_WPARAM(wParam));
        if (kind == TPointerKind::Other) break;
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // on the screen
        ScreenToClient(window, &at);
        if (form->OnMouseDown) {
          const double scale = form->Canvas()->Scale();
          form->OnMouseDown(form, mbLeft, 0, ToField(at.x, scale), ToField(at.y, scale));
        }
        return 0;
      }
      // A press on the title bar or its buttons: Windows waits in its own loop to see whether it
      // becomes a drag (or, on a button, until the release) before any move loop starts, and Run's
      // loop waits with it. The timer keeps the idle passes going from the press on.
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN: {
        const bool ownLoop = !Application.FInModalLoop;
        if (ownLoop) {
          Application.FInModalLoop = true;
          SetTimer(window, ModalLoopTimer, USER_TIMER_MINIMUM, nullptr);
        }
        const LRESULT result = DefaultWindowProcedure(window, message, wParam, lParam);
        if (ownLoop) {
          KillTimer(window, ModalLoopTimer);
          Application.FInModalLoop = false;
        }
        return result;
      }
      case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
          ::SetCursor(CursorAtScale(Screen.Cursors.Get(form->Cursor()), form->Canvas()->Scale()));
          return TRUE;
        }
        break;
      // The whole field at the scale, even where that is more than the screen: Windows would
      // otherwise hold the window to the screen's size and cut the field off.
      case WM_GETMINMAXINFO: {
        const LRESULT result = DefaultWindowProcedure(window, message, wParam, lParam);
        const double scale = form->Canvas()->Scale();
        const TRect field = form->ClientRect();
        const SIZE outer = OuterSize(ToDevice(field.Right, scale), ToDevice(field.Bottom, scale),
                                     static_cast<::DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                                     static_cast<UINT>(std::lround(scale * 96)));
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMaxTrackSize.x = std::max(limits->ptMaxTrackSize.x, outer.cx);
        limits->ptMaxTrackSize.y = std::max(limits->ptMaxTrackSize.y, outer.cy);
        return result;
      }
      // Before the window comes to a monitor of another DPI, Windows asks what size it will
      // then have: the field at the scale it will be drawn at there, so that the window is
      // resized once. The monitor is the one under the pointer, which is dragging it there.
      case WM_GETDPISCALEDSIZE: {
        const UINT dpi = static_cast<UINT>(wParam);
        const RECT work = DpiChangeWorkArea(window);
        dpiChange = {dpi, work};  // WM_DPICHANGED fits the window to the same monitor
        const double scale = FieldScale(dpi, work, *form, window);
        const SIZE outer = OuterSize(ToDevice(form->ClientRect().Right, scale), ToDevice(form->ClientRect().Bottom, scale),
                                     static_cast<::DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), dpi);
        *reinterpret_cast<SIZE*>(lParam) = outer;
        return TRUE;
      }
      // The window came to a monitor of another DPI: the field is drawn at that monitor's scale,
      // or at the largest that keeps the window whole in its work area, and the window takes
      // that size where Windows suggests, moved only as far as it must to be whole.
      case WM_DPICHANGED: {
        const UINT dpi = LOWORD(wParam);
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        const RECT work = dpiChange && dpiChange->dpi == dpi
                              ? dpiChange->work
                              : WorkAreaAt(POINT{(suggested->left + suggested->right) / 2,
                                                 (suggested->top + suggested->bottom) / 2});
        dpiChange.reset();
        form->Rescale(FieldScale(dpi, work, *form, window));
        const SIZE outer = FieldWindowSize(*form, window, dpi);
        const POINT at = FitInside(work, POINT{suggested->left, suggested->top}, outer);
        SetWindowPos(window, nullptr, at.x, at.y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        FitClientToField(window, *form);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // the paint covers the whole client area
      case WM_PAINT: {
        PAINTSTRUCT paint;
        ::HDC dc = BeginPaint(window, &paint);
        static_cast<TWindowCanvas*>(form->Canvas())->Paint(dc);
        EndPaint(window, &paint);
        return 0;
      }
      case WM_CLOSE:
        form->Close();
        return 0;
      // The player is at the game while its window is the active one and not minimized: the
      // sound output holds its device then (HoldSoundOutput).
      case WM_ACTIVATE:
        HoldSoundOutput(LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0);
        break;
      case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) HoldSoundOutput(false);
        if (wParam == SIZE_RESTORED) HoldSoundOutput(GetActiveWindow() == window);
        break;
      // Alt or F10 alone would put the window into keyboard menu mode: the game would stand still
      // until the mode ended, and the next press in the field would only end it. Alt+Space (the
      // system menu: the space comes in lParam) and Alt+F4 keep their meaning.
      case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0) return 0;
        break;
      // Windows' own loop runs while the window is dragged or its system menu is open, and Run's
      // loop waits: a timer keeps the idle passes going, so the targets keep their pace.
      case WM_ENTERSIZEMOVE:
      case WM_ENTERMENULOOP:
        if (message == WM_ENTERSIZEMOVE) dragged = true;
        Application.FInModalLoop = true;
        SetTimer(window, ModalLoopTimer, USER_TIMER_MINIMUM, nullptr);
        break;
      case WM_EXITSIZEMOVE:
      case WM_EXITMENULOOP:
        if (message == WM_EXITSIZEMOVE) dragged = false;
        KillTimer(window, ModalLoopTimer);
        Application.FInModalLoop = false;
        break;
      case WM_TIMER:
        if (wParam != ModalLoopTimer) break;
        Application.IdleWhileModal();
        return 0;
      default:
        break;
    }
    return DefaultWindowProcedure(window, message, wParam, lParam);
  }
};

TCursorImage::~TCursorImage() {
  if (Cursor) DestroyCursor(reinterpret_cast<::HCURSOR>(Cursor));
}

HCURSOR LoadCursorA(HINSTANCE Module, const char* Name) {
  if (Name == nullptr) return nullptr;
  const std::wstring name = Wide(Name);
  // The resource's own size, not the system's cursor size: the reticle is drawn for 32 x 32.
  auto* loaded = static_cast<::HCURSOR>(LoadImageW(Win32(Module), name.c_str(), IMAGE_CURSOR, 0, 0, 0));
  if (loaded == nullptr) return nullptr;
  auto cursor = std::make_unique<TCursorImage>();
  cursor->Cursor = reinterpret_cast<TNativeCursor*>(loaded);
  ICONINFO info{};
  if (GetIconInfo(loaded, &info)) {
    BITMAP mask{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(mask), &mask);
    cursor->Width = mask.bmWidth;
    cursor->Height = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;  // a monochrome mask holds AND and XOR
    cursor->HotX = static_cast<int>(info.xHotspot);
    cursor->HotY = static_cast<int>(info.yHotspot);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
  }
  return cursor.release();
}

TForm::TForm(const TFormDescription& Description)
    : FClientWidth(Description.ClientWidth),
      FClientHeight(Description.ClientHeight),
      FCanvas(std::make_unique<TWindowCanvas>(FWindow, Description.ClientWidth, Description.ClientHeight)) {
  FCanvas->Font.Assign(Description.Font);
  FCanvas->Font.Realize();
  const std::wstring className = L"T" + Wide(Description.Name);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = &TFormWindow::Procedure;
  windowClass.hInstance = Win32(HInstance);
  windowClass.hIcon = applicationIcon;
  windowClass.hIconSm = applicationIconSmall;
  windowClass.hCursor = nullptr;  // WM_SETCURSOR sets the form's cursor
  windowClass.lpszClassName = className.c_str();
  RegisterClassExW(&windowClass);  // fails harmlessly when a form of the class was made before
  const DWORD style = FormStyle(Description.BorderIcons);
  const SIZE unscaled = OuterSize(FClientWidth, FClientHeight, style, 96);
  const std::wstring caption = Wide(Description.Caption);
  HWND window = CreateWindowExW(0, className.c_str(), caption.c_str(), style, Description.Left, Description.Top,
                                unscaled.cx, unscaled.cy, nullptr, nullptr, Win32(HInstance), this);
  if (window == nullptr) throw EPlatformError(Tr("cannot create the window (error %s)", {std::to_string(GetLastError())}));
  FWindow = reinterpret_cast<TNativeWindow*>(window);
  FColor = Description.Color;
  NameSoundOutput(Description.Caption);
  TurnOffPressAndHold(window);
  // Made where the form says, the window learns the DPI of that monitor: at its scale (or the
  // largest at which the window fits the work area) the field and the position grow, and the
  // whole window, frame included, stays inside the work area.
  const UINT dpi = WindowDpi(window);
  const RECT work = WorkAreaAt(POINT{Description.Left, Description.Top});
  Rescale(FieldScale(dpi, work, *this, window));
  const double scale = FCanvas->Scale();
  const SIZE outer = FieldWindowSize(*this, window, dpi);
  const POINT wanted{ToDevice(Description.Left, scale), ToDevice(Description.Top, scale)};
  const POINT at = FitInside(work, wanted, outer);
  if (at.x != Description.Left || at.y != Description.Top || outer.cx != unscaled.cx || outer.cy != unscaled.cy)
    SetWindowPos(window, nullptr, at.x, at.y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  FitClientToField(window, *this);
}

void TForm::Rescale(double Scale) {
  WindowCanvas(FCanvas.get()).Rescale(Scale, FClientWidth, FClientHeight, FColor);
  SetDisplayScale(Scale);
}

TForm::~TForm() {
  if (FWindow) {
    SetWindowLongPtrW(Handle(FWindow), GWLP_USERDATA, 0);
    RemovePropW(Handle(FWindow), L"MicrosoftTabletPenServiceProperty");  // TurnOffPressAndHold's
    DestroyWindow(Handle(FWindow));
  }
  FCanvas.reset();
}

void TForm::SetCursor(TCursor Value) {
  FCursor = Value;
  // Shown now if the pointer is over the client area; WM_SETCURSOR keeps it there.
  POINT at;
  if (FWindow && GetCursorPos(&at) && WindowFromPoint(at) == Handle(FWindow)) {
    const HCURSOR cursor = Screen.Cursors.Get(Value);
    if (cursor && cursor->Cursor) ::SetCursor(CursorAtScale(cursor, FCanvas->Scale()));
  }
}

void TForm::Show() {
  ShowWindow(Handle(FWindow), SW_SHOWNORMAL);
  UpdateWindow(Handle(FWindow));
}

void TForm::HandleEvent(const TNativeEvent& Event) {
  const MSG& message = reinterpret_cast<const MSG&>(Event);
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void TApplication::Initialize() {
  if (FInitialized) return;
  WaitForWineDesktop();
  BecomeDpiAware();
  StartText();
  applicationIcon = static_cast<HICON>(LoadImageW(Win32(HInstance), L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  applicationIconSmall = static_cast<HICON>(LoadImageW(Win32(HInstance), L"MAINICON", IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  FInitialized = true;
}

void TApplication::ShowException(const std::exception& E) {
  std::fprintf(stderr, "plokplok: %s\n", E.what());
  std::fflush(stderr);
  const std::wstring text = Wide(E.what());
  MessageBoxW(nullptr, text.c_str(), L"plokplok", MB_OK | MB_ICONERROR);
}

void TApplication::Dispatch(const TNativeEvent& Event) {
  const MSG& message = reinterpret_cast<const MSG&>(Event);
  if (message.message == WM_QUIT) {
    Terminate();
    return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
  if (FMainForm && FMainForm->Closed()) Terminate();
}

bool TApplication::DispatchWaitingEvent() {
  MSG message;
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
  Dispatch(reinterpret_cast<const TNativeEvent&>(message));
  return true;
}

void TApplication::WaitForEvent() { WaitMessage(); }

// The wait itself is the clock's (MsgWaitForMultipleObjectsEx on its timer and the mouse
// buttons); here only the press that waits now, ahead of other messages.
bool TApplication::DispatchPressWithin(std::chrono::nanoseconds) {
  if (FMainForm == nullptr || FMainForm->Closed() || FInModalLoop) return false;
  // The first waiting press: of a mouse button (a press, not a release, which may end a drag
  // that a modal loop waits for), or a finger's or a pen's contact.
  MSG mouse, pointer;
  const bool mousePress = PeekMessageW(&mouse, nullptr, WM_LBUTTONDOWN, WM_MOUSELAST, PM_NOREMOVE) && IsPress(mouse.message);
  const bool contact = PeekMessageW(&pointer, nullptr, WM_POINTERDOWN, WM_POINTERDOWN, PM_NOREMOVE);
  if (!mousePress && !contact) return false;
  MSG message = !contact || (mousePress && static_cast<LONG>(mouse.time - pointer.time) <= 0) ? mouse : pointer;
  PeekMessageW(&message, message.hwnd, message.message, message.message, PM_REMOVE);
  Dispatch(reinterpret_cast<const TNativeEvent&>(message));
  return true;
}

void TApplication::IdleWhileModal() {
  MSG waiting;
  while (OnIdle && !FTerminated && FMainForm != nullptr && !FMainForm->Closed() &&
         !PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE)) {
    bool done = true;
    OnIdle(this, done);
    if (done) break;
  }
}

void TApplication::StopPlatform() {
  ForgetShownCursor();
  for (HICON* icon : {&applicationIcon, &applicationIconSmall}) {
    if (*icon) DestroyIcon(*icon);
    *icon = nullptr;
  }
  StopText();
}

}  // namespace vcl
