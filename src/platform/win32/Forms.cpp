#include "platform/Forms.h"

#include <windowsx.h>

#include <cstdio>

#include "platform/win32/Win32.h"

namespace vcl {

namespace {
HICON applicationIcon = nullptr;       // MAINICON: the window's caption and taskbar
HICON applicationIconSmall = nullptr;

// The window itself as a canvas. It draws into a copy of the window's picture, shown at once and
// shown again whenever Windows asks the window to paint: an uncovered window gets its last frame
// back, never a blank.
class TWindowCanvas : public TCanvas {
public:
  TWindowCanvas(TNativeWindow*& window, int width, int height) : FWindow(window), FPicture(width, height) {}
  void Paint(::HDC dc) { BitBlt(dc, 0, 0, FPicture.Width, FPicture.Height, FPicture.Dc, 0, 0, SRCCOPY); }

protected:
  TNativeSurface* Target() override { return &FPicture; }
  void Changed() override {
    HWND window = reinterpret_cast<HWND>(FWindow);
    if (window == nullptr || !IsWindowVisible(window)) return;
    ::HDC dc = GetDC(window);
    Paint(dc);
    ReleaseDC(window, dc);
  }

private:
  TNativeWindow*& FWindow;
  TNativeSurface FPicture;
};

HWND Handle(TNativeWindow* window) { return reinterpret_cast<HWND>(window); }

// The form's style: a caption with the system menu and minimize, no resizing frame.
constexpr DWORD FormStyle(std::uint8_t icons) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (icons & biSystemMenu) style |= WS_SYSMENU;
  if (icons & biMinimize) style |= WS_MINIMIZEBOX;
  if (icons & biMaximize) style |= WS_MAXIMIZEBOX;
  return style;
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
}  // namespace

// The form behind a window, kept in the window's user data.
class TFormWindow {
public:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
      // Every press of every button is one shot; a quick second press comes as a double-click
      // message, and the press that activates the window is delivered too.
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDOWN:
      case WM_MBUTTONDBLCLK:
      case WM_XBUTTONDOWN:
      case WM_XBUTTONDBLCLK:
        if (form->OnMouseDown)
          form->OnMouseDown(form, ButtonOf(message, wParam), ShiftOf(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return message == WM_XBUTTONDOWN || message == WM_XBUTTONDBLCLK ? TRUE : 0;
      case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
          const HCURSOR cursor = Screen.Cursors.Get(form->Cursor());
          ::SetCursor(cursor && cursor->Cursor ? reinterpret_cast<::HCURSOR>(cursor->Cursor) : LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */));
          return TRUE;
        }
        break;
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
      default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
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
  RECT outer{0, 0, FClientWidth, FClientHeight};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  const std::wstring caption = Wide(Description.Caption);
  HWND window = CreateWindowExW(0, className.c_str(), caption.c_str(), style, Description.Left, Description.Top,
                                outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                Win32(HInstance), this);
  if (window == nullptr) throw EPlatformError("cannot create the window (error " + std::to_string(GetLastError()) + ")");
  FWindow = reinterpret_cast<TNativeWindow*>(window);
  // Until the first frame the window shows the form's colour.
  FCanvas->Brush.Color = Description.Color;
  FCanvas->FillRect(ClientRect());
}

TForm::~TForm() {
  if (FWindow) {
    SetWindowLongPtrW(Handle(FWindow), GWLP_USERDATA, 0);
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
    if (cursor && cursor->Cursor) ::SetCursor(reinterpret_cast<::HCURSOR>(cursor->Cursor));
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

void TApplication::StopPlatform() {
  for (HICON* icon : {&applicationIcon, &applicationIconSmall}) {
    if (*icon) DestroyIcon(*icon);
    *icon = nullptr;
  }
  StopText();
}

}  // namespace vcl
