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
#include "platform/sdl/WaylandBounds.h"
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
  for (const int side : IconSides(file)) {
    auto image = IconBitmap(file, side);
    if (!image) image = ReadPng(IconPng(file, side));
    if (image) images.push_back(std::move(*image));
  }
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

  // Shows through a renderer from now on; false (SDL's error set) when none can be made. GL's
  // library is loaded first, and its failure reported: SDL 2.32 crashes inside
  // SDL_CreateRenderer where EGL cannot be loaded. The renderer holds the library itself.
  bool UseRenderer() {
    if (SDL_GL_LoadLibrary(nullptr) != 0) return false;
    FRenderer = SDL_CreateRenderer(Sdl(FWindow), -1, 0);
    SDL_GL_UnloadLibrary();
    return FRenderer != nullptr;
  }

  // Back to no renderer, where the window it was for could not be shown.
  void DropRenderer() {
    ReleasePicture();
    if (FRenderer) SDL_DestroyRenderer(FRenderer);
    FRenderer = nullptr;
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

// What the desktop takes of a Wayland output where the compositor does not say how large a
// window may be: panels and the window's title bar, in logical pixels (README, "Small screens").
constexpr int WaylandMarginWidth = 48, WaylandMarginHeight = 96;
// Where it does, a title bar drawn by the game's side (libdecor, where the compositor draws none)
// still comes inside those bounds.
constexpr int WaylandTitleAllowance = 40;

// How large the compositor said a new window may be, as the game started: the room on the output
// it puts the window on, which is known only once the window shows there (boundsDisplay). Until
// then the window is fitted to the output SDL lists first.
std::optional<TWindowBounds> waylandBounds;
int boundsDisplay = -1;

// The logical size of the game's Wayland window on an SDL display: the field fitted to its
// logical size (SDL's bounds of a Wayland display) at its scale (its native mode over that).
TOuterSize WaylandFit(int fieldWidth, int fieldHeight, int display) {
  SDL_Rect bounds{};
  SDL_DisplayMode native{};
  if (SDL_GetDisplayBounds(display, &bounds) != 0 || SDL_GetDisplayMode(display, 0, &native) != 0 || bounds.w <= 0 ||
      bounds.h <= 0 || native.w <= 0)
    return {fieldWidth, fieldHeight};
  // Bounds are never larger than the output: KWin 6's nested outputs send their size in device
  // pixels (1920 x 1080 for a 960 x 540 output at 2).
  const bool told = waylandBounds && (boundsDisplay < 0 || display == boundsDisplay);
  const int roomWidth = told ? std::min(waylandBounds->Width, bounds.w) : bounds.w - WaylandMarginWidth;
  const int roomHeight =
      told ? std::min(waylandBounds->Height, bounds.h) - WaylandTitleAllowance : bounds.h - WaylandMarginHeight;
  return WaylandWindowSize(fieldWidth, fieldHeight, static_cast<double>(native.w) / bounds.w, roomWidth, roomHeight);
}

// Fits a shown Wayland window to the display it is on now, its least and largest sizes with it.
void FitWaylandWindow(SDL_Window* window, int fieldWidth, int fieldHeight) {
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0) return;
  if (boundsDisplay < 0) boundsDisplay = display;
  const TOuterSize size = WaylandFit(fieldWidth, fieldHeight, display);
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (size.Width == width && size.Height == height) return;
  // Least never above largest on the way, whether it grows or shrinks.
  SDL_SetWindowMinimumSize(window, std::min(width, size.Width), std::min(height, size.Height));
  SDL_SetWindowMaximumSize(window, std::max(width, size.Width), std::max(height, size.Height));
  SDL_SetWindowSize(window, size.Width, size.Height);
  SDL_SetWindowMinimumSize(window, size.Width, size.Height);
  SDL_SetWindowMaximumSize(window, size.Width, size.Height);
}

// The video driver to start: one named in SDL_VIDEODRIVER (the headless tests) as asked; on a
// Wayland desktop Wayland, where the game is the compositor's own client, drawn at the output's
// scale with the face of that size, where through XWayland it would be drawn at 1x and enlarged
// (GNOME, Plasma and sway sessions run XWayland beside the compositor, so both variables are
// set); else X11, the fall-back and the only way elsewhere. Left to itself, SDL would fall back
// to its invisible offscreen driver and the game would run unseen.
const char* FirstVideoDriver() {
  if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return nullptr;
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  return wayland != nullptr && *wayland != '\0' ? "wayland" : "x11";
}

bool OnWayland() { return SDL_strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0; }

// Starts SDL's video: the first driver, and X11 where Wayland does not start. Drivers are named
// to SDL_VideoInit rather than through a hint, as the game may start another one once threads
// run (StartX11Instead); SDL_Quit does not end video started so (StopVideo does).
bool StartVideo() {
  const char* first = FirstVideoDriver();
  if (SDL_VideoInit(first) == 0) return true;
  return first != nullptr && SDL_strcmp(first, "wayland") == 0 && SDL_VideoInit("x11") == 0;
}
void StopVideo() { SDL_VideoQuit(); }

// Everything the game sets in its environment and SDL's hints, once, before the game has a
// second thread: setenv may move the environment another thread is reading (fontconfig's loader
// reads it throughout), and SDL's hint list has no lock.
void SetEnvironmentAndHints() {
  // The icon mixers show beside the game's stream: the theme icon the package installs. SDL has
  // no hint for it; the sound servers' client libraries take these from the environment. A
  // player's own setting stays.
  setenv("PULSE_PROP_application.icon_name", PLOKPLOK_APP_ID, 0);
  setenv("PULSE_PROP_media.role", "game", 0);
  setenv("PIPEWIRE_PROPS", "{ application.icon-name = \"" PLOKPLOK_APP_ID "\" }", 0);
  // What mixers show for the stream: the program's name, as its desktop entry and its window's
  // title give it, and the stream's own beside it. Read by the sound thread as its driver starts
  // (PulseAudio's connection) and as the device opens (PipeWire's stream).
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, PLOKPLOK_APP_NAME);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "plokplok");
  // On Wayland the window's app id is how the compositor finds the desktop file, and with it the
  // icon for the title bar and the task switcher (Wayland has no window icon): the desktop file's
  // id, not the program's name, which SDL takes otherwise. X11's WM_CLASS stays the program's
  // name, which the desktop entry's StartupWMClass names.
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", PLOKPLOK_APP_ID, 0);
  // On Wayland the frame reaches the window through a GL texture (see TWindowCanvas). Mesa would
  // keep a shader cache in the home folder; the game writes nothing.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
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
  // On Wayland the window is decorated through libdecor from the start, which asks the
  // compositor for its own title bar and draws one only where the compositor declines. Without
  // it SDL asks first itself, and a compositor that declines in its first answer (KWin 6 without
  // a decoration theme) leaves SDL 2.32 waiting for ever in SDL_ShowWindow: it swaps the window
  // over to libdecor while still waiting for the plain window's first configure. Where libdecor
  // is not installed SDL keeps its own way.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_PREFER_LIBDECOR, "1");
}

// What the game asks of SDL's events, again whenever its video starts anew (SDL forgets it as
// its video ends): only presses, touches and window events matter; everything else is dropped
// before it is queued. The pointer's motion over the window tells the sound output the player is
// still there (it holds its device for a player who is), and goes no further: it never wakes the
// game's loop.
void FilterEvents() {
  for (Uint32 type : {SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_KEYDOWN, SDL_KEYUP, SDL_TEXTINPUT, SDL_TEXTEDITING,
                      SDL_FINGERUP, SDL_FINGERMOTION, SDL_KEYMAPCHANGED})
    SDL_EventState(type, SDL_IGNORE);
  SDL_SetEventFilter(
      [](void*, SDL_Event* event) -> int {
        if (event->type != SDL_MOUSEMOTION && event->type != SDL_MOUSEBUTTONDOWN && event->type != SDL_FINGERDOWN)
          return 1;
        NoteSoundOutputInput();
        return event->type == SDL_MOUSEMOTION ? 0 : 1;
      },
      nullptr);
  SDL_StopTextInput();
}

// Where the Wayland video started but cannot show the window (no EGL for Wayland, a broken
// driver, a compositor refusing the surface) and an X server is there too: ends the Wayland video
// and starts X11's in its place. False, with SDL's error kept, where there is none or it fails.
bool StartX11Instead() {
  const char* display = SDL_getenv("DISPLAY");
  if (!OnWayland() || SDL_getenv("SDL_VIDEODRIVER") != nullptr || display == nullptr || *display == '\0') return false;
  const std::string why = SDL_GetError();
  SDL_VideoQuit();
  if (SDL_VideoInit("x11") != 0) {
    SDL_SetError("%s; on X11: %s", why.c_str(), SDL_GetError());
    return false;
  }
  FilterEvents();
  return true;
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
  // bsSingle: a fixed frame, so SDL gives the window manager min = max = the client size.
  SDL_Window* window = nullptr;
  if (OnWayland()) {
    // Logical pixels, fitted to the output, with a drawable at the output's scale.
    waylandBounds = WaylandWindowBounds();
    const TOuterSize size = WaylandFit(FClientWidth, FClientHeight, 0);
    window = SDL_CreateWindow(Description.Caption, Description.Left, Description.Top, size.Width, size.Height,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    FWindow = Native(window);
    if (window != nullptr && canvas.UseRenderer()) {
      canvas.FollowDrawable(FClientWidth, Description.Color);
    } else {
      // Wayland started but cannot show the game: X11 shows it where there is an X server.
      const std::string why = SDL_GetError();
      canvas.DropRenderer();
      if (window != nullptr) SDL_DestroyWindow(window);
      window = nullptr;
      FWindow = nullptr;
      SDL_SetError("%s", why.c_str());
      if (!StartX11Instead()) throw EPlatformError(Tr("cannot show a window on this display: %s", {SDL_GetError()}));
    }
  }
  if (!OnWayland()) {
    window = SDL_CreateWindow(Description.Caption, Description.Left, Description.Top, FClientWidth, FClientHeight,
                              SDL_WINDOW_HIDDEN);
    if (window == nullptr) throw EPlatformError(Tr("cannot create the window: %s", {SDL_GetError()}));
    FWindow = Native(window);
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
    int width = FClientWidth, height = FClientHeight;
    SDL_GetWindowSize(window, &width, &height);
    SDL_SetWindowMinimumSize(window, width, height);
    SDL_SetWindowMaximumSize(window, width, height);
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
      // On Wayland the window came to another output: it is fitted to that one, and the next
      // frame is drawn at its scale.
      if ((Event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED || Event.window.event == SDL_WINDOWEVENT_SHOWN) &&
          OnWayland())
        FitWaylandWindow(window, FClientWidth, FClientHeight);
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
  SetEnvironmentAndHints();
  PrepareFontFinder(PackagedFontFiles());  // alongside the display's start; the first other thread
  if (!StartVideo())
    throw EPlatformError(
        Tr("cannot open the display (%s); start the game in a graphical session", {SDL_GetError()}));
  FInitialized = true;
  FilterEvents();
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
  StopVideo();
  SDL_Quit();
}

}  // namespace vcl
