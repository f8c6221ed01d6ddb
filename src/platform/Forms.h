// The application object with its message loop, the form (the one game window) and the screen's
// cursor table.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Resources.h"

namespace vcl {

// The backend's window, pointer image and window-system event; only the backend sees inside.
struct TNativeWindow;
struct TNativeCursor;
struct TNativeEvent;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle, mbExtra1, mbExtra2 };
using TShiftState = std::uint32_t;  // the modifier keys held; the game never looks at them
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// Binds a handler of a form to an event, as the form designer wires OnCreate to FormCreate.
template <class TOwner, class... TArgs>
auto Handler(TOwner* Owner, void (TOwner::*Method)(TArgs...)) {
  return [Owner, Method](TArgs... Args) { (Owner->*Method)(Args...); };
}

// A pointer image with its hotspot. On SDL the cursor is missing where the video driver cannot show
// colour cursors (the headless drivers of tests); the image and hotspot are there all the same.
struct TCursorImage {
  TCursorImage() = default;
  TCursorImage(const TCursorImage&) = delete;
  TCursorImage& operator=(const TCursorImage&) = delete;
  ~TCursorImage();
  TNativeSurface* Image = nullptr;
  int Width = 0;
  int Height = 0;
  int HotX = 0;
  int HotY = 0;
  TNativeCursor* Cursor = nullptr;
};
using HCURSOR = TCursorImage*;  // owned by whoever holds it; Screen.Cursors takes it over
using TCursor = int;
constexpr TCursor crDefault = 0;

// Loads a cursor resource (.cur) of Module; nullptr when it is missing or broken.
HCURSOR LoadCursorA(HINSTANCE Module, const char* Name);

// Screen.Cursors: the cursors by index; an entry owns its cursor.
class TCursorTable {
public:
  void Set(TCursor Index, HCURSOR Cursor);  // frees the cursor the index had
  HCURSOR Get(TCursor Index) const;         // nullptr when the index has none
  void Clear() { FCursors.clear(); }

private:
  std::map<TCursor, std::unique_ptr<TCursorImage>> FCursors;
};

class TScreen {
public:
  TCursorTable Cursors;
};
extern TScreen Screen;

enum TBorderStyle : std::uint8_t { bsSingle };
enum TBorderIcon : std::uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

// What the form designer stores for a form: fixed for the window's whole life.
struct TFormDescription {
  const char* Name;
  const char* Caption;  // UTF-8
  int Left;             // outer top-left corner of the window on the screen
  int Top;
  int ClientWidth;
  int ClientHeight;
  TBorderStyle BorderStyle;
  std::uint8_t BorderIcons;  // TBorderIcon bits
  TColor Color;              // shown where no picture covers the window yet
  TFont Font;
};

// A window with a fixed client area. Created hidden; the application shows its main form.
class TForm : public TObject {
public:
  explicit TForm(const TFormDescription& Description);
  ~TForm() override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TMouseEvent OnMouseDown;

  TCanvas* Canvas() { return FCanvas.get(); }  // the window itself; Draw shows a picture at once
  TFont& Font() { return FCanvas->Font; }
  TRect ClientRect() const { return TRect{0, 0, FClientWidth, FClientHeight}; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);

  void Show();
  void Close();
  bool Closed() const { return FClosed; }

  // Called by the application.
  void DoCreate();
  void DoDestroy();
  void HandleEvent(const TNativeEvent& Event);

private:
  friend class TFormWindow;   // the Windows backend's window procedure
  friend class TApplication;  // the web backend's loop, which follows the page's layout
  // Windows and the web: the window came to a screen of another display scale; its picture is
  // made anew at it, in the form's colour until the next frame, and the bitmaps follow.
  void Rescale(double Scale);

  int FClientWidth;
  int FClientHeight;
  TNativeWindow* FWindow = nullptr;
  std::unique_ptr<TCanvas> FCanvas;
  TCursor FCursor = crDefault;
  TColor FColor = clBtnFace;  // the form's colour, for a picture made anew before the next frame
  bool FClosed = false;
};

class TApplication : public TObject {
public:
  TIdleEvent OnIdle;

  // Starts video (SDL: a real display, or the driver named in SDL_VIDEODRIVER) and text drawing, and
  // loads the application's icon. Throws EPlatformError when there is no display. Sound starts
  // later, from Run, after the first idle pass.
  void Initialize();
  // Creates a form, owned by the application; the first one created is the main form.
  template <class TForm_>
  void CreateForm(TForm_*& Reference) {
    auto form = std::make_unique<TForm_>();
    Reference = form.get();
    AddForm(std::move(form));
  }
  // The message loop: calls OnIdle once before the main form shows, then dispatches window events
  // and, whenever none waits, calls OnIdle; again at once while it answers Done = false, else after
  // the next event. Opens the sound output after the first idle pass in the loop. Returns when the
  // main form is closed, after Finalize.
  void Run();
  void Terminate() { FTerminated = true; }
  TForm* MainForm() const { return FMainForm; }
  // Destroys the forms (their OnDestroy first), then stops what Initialize and Run started, in
  // reverse order: sound, the cursors and icon, text, video. Safe to repeat; nothing calls it
  // on the way out of the program but the program itself.
  void Finalize();
  // Tells the player why the game cannot go on: one line on standard error, and on Windows a
  // message box as well.
  void ShowException(const std::exception& E);

private:
  void AddForm(std::unique_ptr<TForm> Form);
  void Dispatch(const TNativeEvent& Event);
  // The backend's side of Run: dispatches one waiting window event, false when none waits; and
  // waits until one comes (dispatching it, where the system hands it over as it waits).
  bool DispatchWaitingEvent();
  void WaitForEvent();
  // The backend's wait between ticks (ClockSource.h) hands a press that comes meanwhile to the
  // form at once, so a shot is heard the moment it is made rather than at the next tick: waits
  // about Remaining for one; dispatches it and answers true when a press is the first event
  // waiting; false when the time is up or another event waits first (it keeps its turn in Run).
  bool DispatchPressWithin(std::chrono::nanoseconds Remaining);
  friend void SleepToNextTick(std::uint32_t Milliseconds);
  // Windows: idle passes while the system runs a modal loop for the window (dragging it by its
  // title bar, its system menu open), when Run's loop does not; until a message waits for the
  // modal loop. A press is left to that loop meanwhile.
  void IdleWhileModal();
  bool FInModalLoop = false;
  friend class TFormWindow;
  // The backend's side of Finalize, after sound and cursors: the icon, text drawing, video.
  void StopPlatform();
  void DestroyForms();
  std::vector<std::unique_ptr<TForm>> FForms;
  TForm* FMainForm = nullptr;
  bool FInitialized = false;
  bool FTerminated = false;
};
extern TApplication Application;

}  // namespace vcl
