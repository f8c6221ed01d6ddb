#include "platform/Forms.h"

#include <SDL.h>
#include <SDL_image.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "platform/CursorFile.h"
#include "platform/sdl/DisplayLoss.h"
#include "platform/sdl/Native.h"
#include "platform/sdl/FontFinder.h"
#include "platform/sdl/X11Hints.h"

namespace vcl {

namespace {
SDL_Surface* applicationIcon = nullptr;  // MAINICON, set on every window

SDL_Surface* LoadImageResource(HINSTANCE module, const char* name) {
  const auto bytes = FindResource(module, name);
  if (bytes.empty()) return nullptr;
  return IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
}

// The window itself as a canvas: what is drawn on it is shown at once.
class TWindowCanvas : public TCanvas {
public:
  explicit TWindowCanvas(TNativeWindow*& window) : FWindow(window) {}

protected:
  TNativeSurface* Target() override { return FWindow ? Native(SDL_GetWindowSurface(Sdl(FWindow))) : nullptr; }
  void Changed() override {
    if (FWindow) SDL_UpdateWindowSurface(Sdl(FWindow));
  }

private:
  TNativeWindow*& FWindow;
};

// A real display: X11, or Wayland where a compositor says where it is. Left to itself, SDL
// would fall back to its invisible offscreen driver and the game would run unseen. A driver
// named in SDL_VIDEODRIVER (the headless tests) is used as asked.
bool StartVideo() {
  if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return SDL_Init(SDL_INIT_VIDEO) == 0;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
  if (SDL_getenv("WAYLAND_DISPLAY") == nullptr) return false;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  // Wayland has no plain shared-memory window surface in SDL: the frame reaches the window
  // through a GL texture instead. Mesa would keep a shader cache in the home folder; the game
  // writes nothing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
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

TCursorImage::~TCursorImage() {
  if (Cursor) SDL_FreeCursor(Sdl(Cursor));
  SDL_FreeSurface(Sdl(Image));
}

HCURSOR LoadCursorA(HINSTANCE Module, const char* Name) {
  const auto bytes = FindResource(Module, Name);
  const auto hotspot = CursorHotspot(bytes);
  if (!hotspot) return nullptr;
  auto cursor = std::make_unique<TCursorImage>();
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* image = IMG_LoadCUR_RW(stream);  // leaves the stream open
  SDL_RWclose(stream);
  if (image == nullptr) return nullptr;
  cursor->Image = Native(image);
  cursor->Width = image->w;
  cursor->Height = image->h;
  cursor->HotX = hotspot->X;
  cursor->HotY = hotspot->Y;
  cursor->Cursor = Native(SDL_CreateColorCursor(image, cursor->HotX, cursor->HotY));
  return cursor.release();
}

TForm::TForm(const TFormDescription& Description)
    : FClientWidth(Description.ClientWidth),
      FClientHeight(Description.ClientHeight),
      FCanvas(std::make_unique<TWindowCanvas>(FWindow)) {
  FCanvas->Font.Assign(Description.Font);
  FCanvas->Font.Realize();
  // bsSingle: a fixed frame, so SDL gives the window manager min = max = the client size.
  SDL_Window* window = SDL_CreateWindow(Description.Caption, Description.Left, Description.Top, FClientWidth,
                                        FClientHeight, SDL_WINDOW_HIDDEN);
  if (window == nullptr) throw EPlatformError(std::string("cannot create the window: ") + SDL_GetError());
  FWindow = Native(window);
  // A window whose picture cannot be shown is a failure, not a game that runs unseen.
  if (SDL_GetWindowSurface(window) == nullptr)
    throw EPlatformError(std::string("cannot show a window on this display: ") + SDL_GetError());
  WatchForDisplayLoss(window);
  if (applicationIcon) SDL_SetWindowIcon(window, applicationIcon);
  OfferOnlyMinimizeAndClose(window, (Description.BorderIcons & biMinimize) != 0);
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
  SDL_ShowWindow(Sdl(FWindow));
  SDL_UpdateWindowSurface(Sdl(FWindow));
}

void TForm::HandleEvent(const TNativeEvent& NativeEvent) {
  const SDL_Event& Event = Sdl(NativeEvent);
  SDL_Window* window = Sdl(FWindow);
  switch (Event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (Event.button.windowID == SDL_GetWindowID(window) && OnMouseDown)
        OnMouseDown(this, ButtonOf(Event.button.button), SDL_GetModState(), Event.button.x, Event.button.y);
      break;
    case SDL_WINDOWEVENT:
      if (Event.window.windowID != SDL_GetWindowID(window)) break;
      if (Event.window.event == SDL_WINDOWEVENT_CLOSE) Close();
      // No paint handler: an uncovered window shows again what was last drawn on it.
      if (Event.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_UpdateWindowSurface(window);
      break;
    default:
      break;
  }
}

void TApplication::Initialize() {
  if (FInitialized) return;
  std::setlocale(LC_ALL, "");  // X11 needs it to write the title's legacy WM_NAME correctly
  // The window surface is then plain shared memory: SDL would otherwise hide a GPU renderer
  // behind it, costing several times the CPU and memory.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The press that brings the window to the front is a shot like any other, as on the desktop the
  // game was designed for; SDL drops it otherwise.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (!StartVideo())
    throw EPlatformError(std::string("cannot open the display (") + SDL_GetError() +
                         "); start the game in a graphical session");
  FInitialized = true;
  // Only presses and window events matter; everything else is dropped before it is queued.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_KEYDOWN, SDL_KEYUP, SDL_TEXTINPUT,
                      SDL_TEXTEDITING, SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION, SDL_KEYMAPCHANGED})
    SDL_EventState(type, SDL_IGNORE);
  SDL_StopTextInput();
  StartText();
  applicationIcon = LoadImageResource(HInstance, "MAINICON");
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

void TApplication::StopPlatform() {
  SDL_FreeSurface(applicationIcon);
  applicationIcon = nullptr;
  StopText();
  SDL_Quit();
}

}  // namespace vcl
