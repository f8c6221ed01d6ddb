#include "platform/Forms.h"

#include <SDL.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/CursorFile.h"
#include "platform/Messages.h"
#include "platform/ScaleFit.h"
#include "platform/Sound.h"
#include "platform/sdl/DisplayLoss.h"
#include "platform/sdl/DisplayWait.h"
#include "platform/sdl/Native.h"
#include "platform/sdl/PngImage.h"
#include "platform/sdl/FontFinder.h"
#include "platform/sdl/MessageCatalogue.h"
#include "platform/sdl/X11Hints.h"

namespace vcl {

namespace {
// The launch's startup-notification id on X11, until the window is shown (X11Hints.h).
std::string startupId;

// MAINICON's images, every size, set on every window.
std::vector<TArgbImage> applicationIcons;

// Every image of MAINICON, the designed 32 x 32 one first, as the file holds them.
std::vector<TArgbImage> LoadApplicationIcons() {
  const auto file = FindResource(HInstance, "MAINICON");
  std::vector<TArgbImage> images;
  for (const int side : IconSides(file))
    if (auto image = IconBitmap(file, side); image || (image = ReadPng(IconPng(file, side))))
      images.push_back(std::move(*image));
  return images;
}

// A surface of its own holding the image.
SDL_Surface* SurfaceOf(const TArgbImage& image) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, image.Width, image.Height, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; surface != nullptr && y < image.Height; ++y)
    std::copy_n(&image.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width)], image.Width,
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch));
  return surface;
}

// The window itself as a canvas, in device pixels: what is drawn on it is shown at once. On X11
// (and the headless drivers) it draws on the window's own surface, which the window's size in
// device pixels gives. On Wayland SDL's window surface has the window's logical size whatever
// the output's scale, and the compositor would enlarge it; there the canvas keeps a picture of
// its own at the drawable's size and shows it through a renderer, one texel per device pixel.
class TWindowCanvas : public TCanvas {
public:
  explicit TWindowCanvas(TNativeWindow*& window) : FWindow(window) {}
  ~TWindowCanvas() override {
    ReleasePicture();
    if (FRenderer) SDL_DestroyRenderer(FRenderer);
  }
  TWindowCanvas(const TWindowCanvas&) = delete;
  TWindowCanvas& operator=(const TWindowCanvas&) = delete;

  double Scale() override { return FScale; }
  void SetScale(double scale) { FScale = scale; }

  // Shows through a renderer from now on; false (SDL's error set) when none can be made.
  bool UseRenderer() {
    FRenderer = SDL_CreateRenderer(Sdl(FWindow), -1, 0);
    return FRenderer != nullptr;
  }

  // With a renderer: takes the drawable's size as the picture's, the scale as its width over the
  // field's. Answers whether the scale changed; the new picture shows the form's colour.
  bool FollowDrawable(int fieldWidth, TColor background) {
    int w = 0, h = 0;
    if (FRenderer == nullptr || SDL_GetRendererOutputSize(FRenderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    if (FPicture && FPicture->w == w && FPicture->h == h) return false;
    ReleasePicture();
    FPicture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    FTexture = SDL_CreateTexture(FRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (FPicture == nullptr || FTexture == nullptr)
      throw EPlatformError(Tr("cannot make the window's picture: %s", {SDL_GetError()}));
    const double old = FScale;
    FScale = static_cast<double>(w) / fieldWidth;
    SDL_FillRect(FPicture, nullptr, SDL_MapRGB(FPicture->format, GetRValue(background), GetGValue(background), GetBValue(background)));
    return FScale != old;
  }

  // Shows the picture again, as it was last drawn. Nothing is put on screen while the window is
  // hidden: showing it presents what is drawn by then.
  void Present() {
    if (FWindow == nullptr || (SDL_GetWindowFlags(Sdl(FWindow)) & SDL_WINDOW_HIDDEN) != 0) return;
    if (FRenderer == nullptr) {
      SDL_UpdateWindowSurface(Sdl(FWindow));
      return;
    }
    if (FPicture == nullptr) return;
    SDL_UpdateTexture(FTexture, nullptr, FPicture->pixels, FPicture->pitch);
    SDL_RenderCopy(FRenderer, FTexture, nullptr, nullptr);
    SDL_RenderPresent(FRenderer);
  }

protected:
  TNativeSurface* Target() override {
    if (FRenderer) return Native(FPicture);
    return FWindow ? Native(SDL_GetWindowSurface(Sdl(FWindow))) : nullptr;
  }
  void Changed() override { Present(); }

private:
  void ReleasePicture() {
    if (FTexture) SDL_DestroyTexture(FTexture);
    SDL_FreeSurface(FPicture);
    FTexture = nullptr;
    FPicture = nullptr;
  }

  TNativeWindow*& FWindow;
  double FScale = 1.0;
  SDL_Renderer* FRenderer = nullptr;  // Wayland only
  SDL_Texture* FTexture = nullptr;
  SDL_Surface* FPicture = nullptr;
};

TWindowCanvas& WindowCanvas(TCanvas* canvas) { return *static_cast<TWindowCanvas*>(canvas); }

bool OnWayland() { return SDL_strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0; }

// The whole factor the reticle is enlarged by on X11, where the cursor is drawn in device pixels;
// a Wayland compositor scales a cursor itself.
int cursorFactor = 1;

// The primary monitor (SDL lists it first) and its usable area (less the panels).
std::pair<TArea, TArea> PrimaryMonitor() {
  SDL_Rect bounds{0, 0, 1 << 20, 1 << 20}, usable{0, 0, 1 << 20, 1 << 20};  // none known: any place will do
  if (SDL_GetDisplayBounds(0, &bounds) == 0) usable = bounds;
  SDL_GetDisplayUsableBounds(0, &usable);
  return {TArea{bounds.x, bounds.y, bounds.w, bounds.h}, TArea{usable.x, usable.y, usable.w, usable.h}};
}

// The scale an X11 window is drawn at: the desktop's (Xft.dpi), or where the window at it, frame
// included, would not fit the usable area of the primary monitor, the largest that fits (ScaleFit.h);
// and the frame, where the window manager was asked for it: only where the window may not fit
// with one.
std::pair<double, TFrameAddition> X11FieldScale(SDL_Window* window, const TArea& usable, int width, int height) {
  const double desktop = NearWhole(X11DisplayScale(window));
  if (desktop <= 1) return {desktop, {}};
  constexpr int FrameAllowance = 100;  // more than any window manager's frame
  TFrameAddition frame;
  if (ToDevice(width, desktop) + FrameAllowance > usable.Width || ToDevice(height, desktop) + FrameAllowance > usable.Height)
    frame = X11FrameAddition(window);
  const double scale = FitScale(desktop, [&](double s) {
    return TOuterSize{ToDevice(width, s) + frame.Width, ToDevice(height, s) + frame.Height};
  }, usable.Width, usable.Height);
  return {scale, frame};
}

// A real display: X11, or Wayland where a compositor says where it is. Left to itself, SDL
// would fall back to its invisible offscreen driver and the game would run unseen. A driver
// named in SDL_VIDEODRIVER (the headless tests) is used as asked.
bool StartVideo() {
  if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return SDL_Init(SDL_INIT_VIDEO) == 0;
  // On a Wayland desktop the game is the compositor's own client: drawn at the output's scale
  // with the face of that size, where through XWayland it would be drawn at 1x and enlarged
  // (GNOME, Plasma and sway sessions run XWayland beside the compositor, so both variables are
  // set). X11 is the fall-back, and the only way elsewhere.
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0') {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    // Wayland has no plain shared-memory window surface in SDL: the frame reaches the window
    // through a GL texture instead (see TWindowCanvas). Mesa would keep a shader cache in the
    // home folder; the game writes nothing.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  return SDL_Init(SDL_INIT_VIDEO) == 0;
}

TMouseButton ButtonOf(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_RIGHT: return mbRight;
    case SDL_BUTTON_MIDDLE: return mbMiddle;
    case SDL_BUTTON_X1: return mbExtra1;
    case SDL_BUTTON_X2: return mbExtra2;
    default: return mbLeft;
  }
}
}  // namespace

namespace {
// The reticle enlarged by the cursor factor without smoothing, each pixel a square of pixels, its
// hotspot the top-left one of the square of the image's hotspot.
SDL_Cursor* CreateCursorAtScale(SDL_Surface* image, int hotX, int hotY) {
  if (cursorFactor == 1) return SDL_CreateColorCursor(image, hotX, hotY);
  const int k = cursorFactor;
  SDL_Surface* source = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_Surface* large = source ? SDL_CreateRGBSurfaceWithFormat(0, image->w * k, image->h * k, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
  SDL_Cursor* cursor = nullptr;
  if (large != nullptr) {
    for (int y = 0; y < large->h; ++y) {
      const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source->pixels) + static_cast<std::ptrdiff_t>(y / k) * source->pitch);
      auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(large->pixels) + static_cast<std::ptrdiff_t>(y) * large->pitch);
      for (int x = 0; x < large->w; ++x) to[x] = from[x / k];
    }
    cursor = SDL_CreateColorCursor(large, hotX * k, hotY * k);
  }
  SDL_FreeSurface(large);
  SDL_FreeSurface(source);
  return cursor;
}
}  // namespace

TCursorImage::~TCursorImage() {
  if (Cursor) SDL_FreeCursor(Sdl(Cursor));
  SDL_FreeSurface(Sdl(Image));
}

HCURSOR LoadCursorA(HINSTANCE Module, const char* Name) {
  const auto bytes = FindResource(Module, Name);
  const auto hotspot = CursorHotspot(bytes);
  if (!hotspot) return nullptr;
  auto cursor = std::make_unique<TCursorImage>();
  const auto sides = IconSides(bytes);
  const auto bitmap = sides.empty() ? std::nullopt : IconBitmap(bytes, sides.front());
  SDL_Surface* image = bitmap ? SurfaceOf(*bitmap) : nullptr;
  if (image == nullptr) return nullptr;
  cursor->Image = Native(image);
  cursor->Width = image->w;
  cursor->Height = image->h;
  cursor->HotX = hotspot->X;
  cursor->HotY = hotspot->Y;
  cursor->Cursor = Native(CreateCursorAtScale(image, cursor->HotX, cursor->HotY));
  return cursor.release();
}

TForm::TForm(const TFormDescription& Description)
    : FClientWidth(Description.ClientWidth),
      FClientHeight(Description.ClientHeight),
      FCanvas(std::make_unique<TWindowCanvas>(FWindow)) {
  FCanvas->Font.Assign(Description.Font);
  FCanvas->Font.Realize();
  TWindowCanvas& canvas = WindowCanvas(FCanvas.get());
  // bsSingle: a fixed frame, so SDL gives the window manager min = max = the client size. On
  // Wayland the window has its logical size and a drawable at the output's scale.
  const Uint32 flags = SDL_WINDOW_HIDDEN | (OnWayland() ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
  SDL_Window* window = SDL_CreateWindow(Description.Caption, Description.Left, Description.Top, FClientWidth,
                                        FClientHeight, flags);
  if (window == nullptr) throw EPlatformError(Tr("cannot create the window: %s", {SDL_GetError()}));
  FWindow = Native(window);
  NameSoundOutput(Description.Caption);
  if (OnWayland()) {
    if (!canvas.UseRenderer())
      throw EPlatformError(Tr("cannot show a window on this display: %s", {SDL_GetError()}));
    canvas.FollowDrawable(FClientWidth, Description.Color);
  } else {
    // X11 windows are in device pixels: the window is the field at the desktop's scale, or at the
    // largest that keeps it whole on the screen.
    const auto [primary, usable] = PrimaryMonitor();
    const auto [scale, frame] = X11FieldScale(window, usable, FClientWidth, FClientHeight);
    canvas.SetScale(scale);
    cursorFactor = std::max(1, static_cast<int>(std::lround(scale)));
    const int width = ToDevice(FClientWidth, scale), height = ToDevice(FClientHeight, scale);
    if (scale != 1.0) SDL_SetWindowSize(window, width, height);
    // The designed place is from the primary monitor's corner, as on Windows.
    const TPlace at = PlaceOnPrimary(primary, usable, ToDevice(Description.Left, scale), ToDevice(Description.Top, scale),
                                     width + frame.Width, height + frame.Height);
    if (at.Left != Description.Left || at.Top != Description.Top) SDL_SetWindowPosition(window, at.Left, at.Top);
    TagX11StartupId(window, startupId);
    // A window whose picture cannot be shown is a failure, not a game that runs unseen.
    if (SDL_GetWindowSurface(window) == nullptr)
      throw EPlatformError(Tr("cannot show a window on this display: %s", {SDL_GetError()}));
  }
  SetDisplayScale(canvas.Scale());
  WatchForDisplayLoss(window);
  WatchDisplayInput(window);
  // X11 takes every size; elsewhere SDL takes the designed one, where the driver shows one at all.
  if (!applicationIcons.empty() && !SetX11WindowIcons(window, applicationIcons))
    if (SDL_Surface* icon = SurfaceOf(applicationIcons.front())) {
      SDL_SetWindowIcon(window, icon);
      SDL_FreeSurface(icon);
    }
  OfferOnlyMinimizeAndClose(window, (Description.BorderIcons & biMinimize) != 0);
  FColor = Description.Color;
  FCanvas->Brush.Color = Description.Color;
  FCanvas->FillRect(ClientRect());
}

TForm::~TForm() {
  FCanvas.reset();
  if (FWindow) SDL_DestroyWindow(Sdl(FWindow));
}

void TForm::SetCursor(TCursor Value) {
  FCursor = Value;
  const HCURSOR cursor = Screen.Cursors.Get(Value);
  if (cursor && cursor->Cursor) SDL_SetCursor(Sdl(cursor->Cursor));
}

void TForm::Show() {
  SDL_Window* window = Sdl(FWindow);
  SDL_ShowWindow(window);
  if (!OnWayland()) {
    EndX11Startup(window, startupId);
    startupId.clear();
  }
  if (OnWayland()) {
    // Sent before the first picture maps the window: a tiling compositor floats a toplevel whose
    // least and largest sizes are its size, as it does a fixed dialog.
    SDL_SetWindowMinimumSize(window, FClientWidth, FClientHeight);
    SDL_SetWindowMaximumSize(window, FClientWidth, FClientHeight);
  }
  WindowCanvas(FCanvas.get()).Present();
}

void TForm::HandleEvent(const TNativeEvent& NativeEvent) {
  const SDL_Event& Event = Sdl(NativeEvent);
  SDL_Window* window = Sdl(FWindow);
  switch (Event.type) {
    // The mouse press SDL makes of a finger's touch is no shot of its own: the touch is.
    case SDL_MOUSEBUTTONDOWN:
      if (Event.button.windowID == SDL_GetWindowID(window) && Event.button.which != SDL_TOUCH_MOUSEID && OnMouseDown) {
        // SDL reports window coordinates: device pixels on X11, logical ones on Wayland. Either
        // way the window's size in them spans the field.
        int w = FClientWidth, h = FClientHeight;
        SDL_GetWindowSize(window, &w, &h);
        const int x = static_cast<int>(std::floor(static_cast<double>(Event.button.x) * FClientWidth / std::max(w, 1)));
        const int y = static_cast<int>(std::floor(static_cast<double>(Event.button.y) * FClientHeight / std::max(h, 1)));
        OnMouseDown(this, ButtonOf(Event.button.button), SDL_GetModState(), x, y);
      }
      break;
    // A finger on a touch screen is a shot the moment it lands, each finger one, as a left press
    // where it lands (SDL gives the place as a fraction of the window). A touchpad's fingers are
    // the pointer's business, not shots.
    case SDL_FINGERDOWN:
      if (Event.tfinger.windowID == SDL_GetWindowID(window) && OnMouseDown &&
          SDL_GetTouchDeviceType(Event.tfinger.touchId) != SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE &&
          SDL_GetTouchDeviceType(Event.tfinger.touchId) != SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) {
        const int x = std::clamp(static_cast<int>(std::floor(double{Event.tfinger.x} * FClientWidth)), 0, FClientWidth - 1);
        const int y =
            std::clamp(static_cast<int>(std::floor(double{Event.tfinger.y} * FClientHeight)), 0, FClientHeight - 1);
        OnMouseDown(this, mbLeft, SDL_GetModState(), x, y);
      }
      break;
    case SDL_WINDOWEVENT:
      if (Event.window.windowID != SDL_GetWindowID(window)) break;
      if (Event.window.event == SDL_WINDOWEVENT_CLOSE) Close();
      switch (Event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_SHOWN:
          HoldSoundOutput((SDL_GetWindowFlags(window) & (SDL_WINDOW_INPUT_FOCUS | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) ==
                          SDL_WINDOW_INPUT_FOCUS);
          break;
        default:
          break;
      }
      // No paint handler: an uncovered window shows again what was last drawn on it.
      if (Event.window.event == SDL_WINDOWEVENT_EXPOSED) WindowCanvas(FCanvas.get()).Present();
      // On Wayland the window came to an output of another scale: the next frame is drawn at it.
      if ((Event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || Event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) &&
          WindowCanvas(FCanvas.get()).FollowDrawable(FClientWidth, FColor))
        SetDisplayScale(FCanvas->Scale());
      break;
    default:
      break;
  }
}

void TApplication::Initialize() {
  if (FInitialized) return;
  std::setlocale(LC_ALL, "");  // X11 needs it to write the title's legacy WM_NAME correctly
  OpenMessageCatalogue();
  // The icon mixers show beside the game's stream: the theme icon the package installs. SDL has
  // no hint for it; the sound servers' client libraries take these from the environment, which
  // is set here while the game has no other thread yet. A player's own setting stays.
  setenv("PULSE_PROP_application.icon_name", PLOKPLOK_APP_ID, 0);
  setenv("PULSE_PROP_media.role", "game", 0);
  setenv("PIPEWIRE_PROPS", "{ application.icon-name = \"" PLOKPLOK_APP_ID "\" }", 0);
  // On Wayland the window's app id is how the compositor finds the desktop file, and with it the
  // icon for the title bar and the task switcher (Wayland has no window icon): the desktop file's
  // id, not the program's name, which SDL takes otherwise. X11's WM_CLASS stays the program's
  // name, which the desktop entry's StartupWMClass names.
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", PLOKPLOK_APP_ID, 0);
  // The launcher's id for this start, taken out of the environment as the protocol asks, so that
  // nothing started later takes it for its own.
  if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) {
    startupId = id;
    unsetenv("DESKTOP_STARTUP_ID");
  }
  // The window surface is then plain shared memory: SDL would otherwise hide a GPU renderer
  // behind it, costing several times the CPU and memory.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The press that brings the window to the front is a shot like any other, as on the desktop the
  // game was designed for; SDL drops it otherwise.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The screen may blank and lock as without the game: SDL would otherwise hold the screen saver
  // off (and ask the desktop's screen-saver service, or Wayland's idle inhibitor, to) for as long
  // as the game is open. Playing moves the mouse all the time; a player who walks away from an
  // untouched game wants the screen to sleep and lock.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A windowed game at ten frames a second gains nothing from bypassing the compositor, and KWin
  // would switch compositing off for the whole desktop while the game runs (SDL asks it to unless
  // told not to).
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  PrepareFontFinder(PackagedFontFiles());  // alongside the display's start
  if (!StartVideo())
    throw EPlatformError(
        Tr("cannot open the display (%s); start the game in a graphical session", {SDL_GetError()}));
  FInitialized = true;
  // Only presses, touches and window events matter; everything else is dropped before it is queued.
  for (Uint32 type : {SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_KEYDOWN, SDL_KEYUP, SDL_TEXTINPUT, SDL_TEXTEDITING,
                      SDL_FINGERUP, SDL_FINGERMOTION, SDL_KEYMAPCHANGED})
    SDL_EventState(type, SDL_IGNORE);
  // The pointer's motion over the window tells the sound output the player is still there (it
  // holds its device for a player who is), and goes no further: it never wakes the game's loop.
  SDL_SetEventFilter(
      [](void*, SDL_Event* event) -> int {
        if (event->type != SDL_MOUSEMOTION && event->type != SDL_MOUSEBUTTONDOWN && event->type != SDL_FINGERDOWN)
          return 1;
        NoteSoundOutputInput();
        return event->type == SDL_MOUSEMOTION ? 0 : 1;
      },
      nullptr);
  SDL_StopTextInput();
  StartText();
  applicationIcons = LoadApplicationIcons();
}

void TApplication::ShowException(const std::exception& E) { std::fprintf(stderr, "plokplok: %s\n", E.what()); }

void TApplication::Dispatch(const TNativeEvent& Event) {
  if (Sdl(Event).type == SDL_QUIT) {  // the session ends, SIGINT / SIGTERM, or the compositor is gone
    if (DisplayConnectionFailed()) EndOnDisplayLoss();
    Terminate();
  }
  for (auto& form : FForms) form->HandleEvent(Event);
  if (FMainForm && FMainForm->Closed()) Terminate();
}

bool TApplication::DispatchWaitingEvent() {
  SDL_Event event;
  if (!SDL_PollEvent(&event)) return false;
  Dispatch(Native(event));
  return true;
}

void TApplication::WaitForEvent() {
  SDL_Event event;
  if (SDL_WaitEvent(&event)) Dispatch(Native(event));
}

bool TApplication::DispatchPressWithin(std::chrono::nanoseconds Remaining) {
  if (FMainForm == nullptr || FMainForm->Closed()) return false;
  const auto deadline = std::chrono::steady_clock::now() + Remaining;
  for (;;) {
    SDL_Event event;
    if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
      if (event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_FINGERDOWN) return false;
      SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
      Dispatch(Native(event));
      return true;
    }
    // Pointer motion wakes the wait too; SDL drops it, and the wait goes on.
    if (WaitForDisplayInput(deadline) != TDisplayWait::Input) return false;
    SDL_PumpEvents();
  }
}

void TApplication::StopPlatform() {
  applicationIcons.clear();
  StopText();
  SDL_Quit();
}

}  // namespace vcl
