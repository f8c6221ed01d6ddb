#include "platform/Forms.h"

#include <cstdlib>

#include "platform/CursorFile.h"
#include "platform/web/Web.h"

namespace vcl {

namespace {
TMouseButton ButtonOf(int button) {
  switch (button) {
    case 1: return mbMiddle;
    case 2: return mbRight;
    case 3: return mbExtra1;
    case 4: return mbExtra2;
    default: return mbLeft;
  }
}

// The window itself as a canvas: the page's <canvas>, which the browser shows as it is whenever
// the game's loop gives it the time. Its backing store is the field at device pixels.
class TWindowCanvas : public TCanvas {
public:
  explicit TWindowCanvas(int id) : FSurface{id, 0, 0} {}
  TNativeSurface* Surface() { return &FSurface; }
  double Scale() override { return FScale; }
  void Rescale(double scale, int fieldWidth, int fieldHeight, TColor background) {
    FScale = scale;
    FSurface.Width = ToDevice(fieldWidth, scale);
    FSurface.Height = ToDevice(fieldHeight, scale);
    plok_resize_surface(FSurface.Id, FSurface.Width, FSurface.Height);
    Brush.Color = background;
    FillRect(TRect{0, 0, fieldWidth, fieldHeight});
  }

protected:
  TNativeSurface* Target() override { return &FSurface; }

private:
  TNativeSurface FSurface;
  double FScale = 1.0;
};

TWindowCanvas& WindowCanvas(TCanvas* canvas) { return *static_cast<TWindowCanvas*>(canvas); }
}  // namespace

TCursorImage::~TCursorImage() { delete Cursor; }

HCURSOR LoadCursorA(HINSTANCE Module, const char* Name) {
  if (Name == nullptr) return nullptr;
  const auto file = FindResource(Module, Name);
  const auto hotspot = CursorHotspot(file);
  if (!hotspot) return nullptr;
  auto cursor = std::make_unique<TCursorImage>();
  cursor->Width = file[6] == 0 ? 256 : file[6];  // the first image's directory entry
  cursor->Height = file[7] == 0 ? 256 : file[7];
  cursor->HotX = hotspot->X;
  cursor->HotY = hotspot->Y;
  // The browser reads the cursor file itself (input.js enlarges it for screens of twice the
  // pixels and more).
  char* url = plok_data_url(file.data(), static_cast<int>(file.size()), "image/x-icon");
  cursor->Cursor = new TNativeCursor{url};
  std::free(url);
  return cursor.release();
}

TForm::TForm(const TFormDescription& Description)
    : FClientWidth(Description.ClientWidth), FClientHeight(Description.ClientHeight) {
  // The face first: without it the page's canvas is left as it was, in the page's colour.
  TFont font;
  font.Assign(Description.Font);
  font.Realize();
  const int id = plok_open_form_canvas(Description.Name, Description.Caption, FClientWidth, FClientHeight);
  FCanvas = std::make_unique<TWindowCanvas>(id);
  FCanvas->Font.Assign(font);
  FColor = Description.Color;
  plok_scale_changed();
  Rescale(plok_display_scale());
}

void TForm::Rescale(double Scale) {
  WindowCanvas(FCanvas.get()).Rescale(Scale, FClientWidth, FClientHeight, FColor);
  SetDisplayScale(Scale);
}

TForm::~TForm() = default;  // the page keeps its canvas; it has no window of its own

void TForm::SetCursor(TCursor Value) {
  FCursor = Value;
  const HCURSOR cursor = Screen.Cursors.Get(Value);
  const bool shown = cursor && cursor->Cursor;
  plok_set_cursor(WindowCanvas(FCanvas.get()).Surface()->Id, shown ? cursor->Cursor->Url.c_str() : "",
                  shown ? cursor->HotX : 0, shown ? cursor->HotY : 0);
}

// Called once the first frame is drawn: until then the field's place says the game is loading.
void TForm::Show() { plok_show_form(); }

void TForm::HandleEvent(const TNativeEvent& Event) {
  if (OnMouseDown) OnMouseDown(this, ButtonOf(Event.Button), 0, Event.X, Event.Y);
}

void TApplication::Initialize() {
  if (FInitialized) return;
  StartText();
  FInitialized = true;
}

void TApplication::ShowException(const std::exception& E) {
  plok_show_error((std::string("plokplok: ") + E.what()).c_str());
}

void TApplication::Dispatch(const TNativeEvent& Event) {
  if (FMainForm) FMainForm->HandleEvent(Event);
}

// The presses queued while the game slept. The browser gets its turn whenever the game sleeps
// (see Clock.cpp).
bool TApplication::DispatchWaitingEvent() {
  // The page was resized, turned or moved to a screen of another pixel ratio.
  if (FMainForm && plok_scale_changed()) FMainForm->Rescale(plok_display_scale());
  return DispatchPressWithin(std::chrono::nanoseconds(0));
}

// Every event the page queues is a press.
bool TApplication::DispatchPressWithin(std::chrono::nanoseconds) {
  if (FMainForm == nullptr || FMainForm->Closed()) return false;
  TNativeEvent event;
  if (!plok_take_event(&event.Button)) return false;
  Dispatch(event);
  return true;
}

// Nothing to do until a press: look again every 1/64 s.
void TApplication::WaitForEvent() {
  while (plok_events_waiting() == 0) emscripten_sleep(16);
}

void TApplication::StopPlatform() { StopText(); }

}  // namespace vcl
