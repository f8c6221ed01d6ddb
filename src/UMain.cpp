/*
 * Runs the playing field: it turns presses into score or misses, and passes of the idle loop into
 * steps of the targets or drawn frames. FormCreate must come first, since it makes the target list
 * and the back buffer that the mouse and idle handlers use without a null check. A press changes
 * the counters at once, but the new figures show only when a later idle pass draws.
 */
#include "UMain.h"

#include <limits>

#include "platform/Clock.h"
#include "platform/Sound.h"
#include "platform/SysUtils.h"

TfrmPlokPlok* frmPlokPlok = nullptr;

const char* const WobbonArt =
    "\u3000\uFF0F\uFF86\u2283\u2282\uFF86\u30FD\r\n"
    " \uFF4C\u3000\uFF08\uFF0F\u2312\u30FD\uFF09 \uFF4C\r\n"
    " \uFF3C\uFF08 \uFF3E\u03C9\uFF3E \uFF09\u30CE\r\n"
    "\u3000\u3046\u3049\u3063\u307C\u3093\r\n"
    "\u3000  \uFF08\u3000\u30FD\u30CE\r\n"
    "\u3000\u3000 \uFF89>\u30CE\r\n"
    "\u3000\u3000 \u30EC\uFF9A";

namespace {
const char* const ScoreFormat = "Score: %d Miss: %d";
// At most ten frames a second. Dividing counter readings rounds, which can make exactly 0.1 s
// come out a hair short; the slack is a thousand times finer than any counter's tick, so every
// real gap below 0.1 s still ticks.
constexpr long double FrameInterval = 0.1L - 1e-12L;

TFont FormFont() {
  TFont font;
  font.Name = "IPAPGothic";  // a proportional Japanese gothic; any other one that has the art serves
  font.Height = -16;
  font.Color = clWindowText;
  // The art is taken in whole, but a new character in ScoreFormat must be added to this literal by
  // hand.
  font.MustCover = std::string(WobbonArt) + "Score: 0123456789 Miss: -";
  return font;
}

const TFormDescription frmPlokPlokDescription{
    .Name = "frmPlokPlok",
    .Caption = "\u3046\u3049\u3063\u307C\u3093\uFF08[\uFF0B]\u03C9\u30FB\uFF40\uFF09\u3076\u3049\u3063\u307A",
    .Left = 192,
    .Top = 114,
    .ClientWidth = FieldWidth,
    .ClientHeight = FieldHeight,
    .BorderStyle = bsSingle,
    .BorderIcons = biSystemMenu | biMinimize,
    .Color = clBtnFace,
    .Font = FormFont(),
};

// Adds without overflowing: a score that reaches the top of its range stays there.
std::int32_t SaturatingAdd(std::int32_t value, std::int32_t points) {
  // Comparing with top - points keeps the sum itself from overflowing; points must not be
  // negative, or this subtraction would. With value at top - 5 and points 1000, the result is top.
  constexpr auto top = std::numeric_limits<std::int32_t>::max();
  return value > top - points ? top : value + points;
}
}  // namespace

TfrmPlokPlok::TfrmPlokPlok() : TForm(frmPlokPlokDescription) {
  OnCreate = Handler(this, &TfrmPlokPlok::FormCreate);
  OnDestroy = Handler(this, &TfrmPlokPlok::FormDestroy);
  OnMouseDown = Handler(this, &TfrmPlokPlok::FormMouseDown);
}

void TfrmPlokPlok::FormCreate(TObject*) {
  Application.OnIdle = Handler(this, &TfrmPlokPlok::ApplicationIdle);
  Randomize();
  FWobbons = std::make_unique<TWobbonList>();
  FScore = 0;
  FMiss = 0;
  FBuffer = std::make_unique<TBitmap>();
  FBuffer->SetWidth(FieldWidth);
  FBuffer->SetHeight(FieldHeight);
  // The buffer's canvas has its own font, so without this copy the text would not be drawn in the
  // form's font.
  FBuffer->Canvas()->Font.Assign(Canvas()->Font);
  Screen.Cursors.Set(crTarget, LoadCursorA(HInstance, "CURSOR_TARGET"));
  SetCursor(crTarget);
}

void TfrmPlokPlok::FormDestroy(TObject*) {
  FWobbons.reset();
  FBuffer.reset();
}

void TfrmPlokPlok::FormMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
  switch (FWobbons->HitTest(X, Y)) {
    case wkNone:
      FMiss = SaturatingAdd(FMiss, 1);
      break;
    case wkNormal:
      PlaySoundA("WAVE_HIT", HInstance, SND_RESOURCE | SND_ASYNC);
      FScore = SaturatingAdd(FScore, 1);
      // Reached by single hits only: 9 to 10 sets the flag, while a bonus from 10 to 1010 does
      // not.
      if (FScore % 10 == 0) BonusPending = true;
      break;
    case wkBonus:
      PlaySoundA("WAVE_BONUS", HInstance, SND_RESOURCE | SND_ASYNC);
      FScore = SaturatingAdd(FScore, 1000);
      break;
  }
}

void TfrmPlokPlok::ApplicationIdle(TObject*, bool& Done) {
  std::int64_t count = 0, frequency = 1;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  FNow = static_cast<long double>(count) / static_cast<long double>(frequency);
  // A pass either updates the targets or draws, never both. FLastDraw takes the time read before
  // drawing, so the interval runs from start to start and drawing time does not lengthen it.
  if (FNow - FLastDraw < FrameInterval) {
    FWobbons->Update();
    Sleep(1);
  } else {
    DrawFrame();
    FLastDraw = FNow;
  }
  // Asks for another idle call without waiting for a message, so the game goes on while no input
  // comes.
  Done = false;
}

void TfrmPlokPlok::DrawFrame() {
  TCanvas& canvas = *FBuffer->Canvas();
  canvas.Brush.Color = clBlack;
  canvas.FillRect(ClientRect());
  // With a clear brush the text leaves its background alone, so overlapping targets do not blot
  // each other out with black boxes.
  canvas.Brush.Style = bsClear;
  for (std::int32_t i = 0; i < FWobbons->Count(); ++i) {
    const TWobbon& w = FWobbons->Items(i);
    canvas.Font.Color = w.Kind == wkBonus ? clRed : RGB(w.Fade, w.Fade, w.Fade);
    TRect r{w.X, w.Y, w.X + WobbonDrawWidth, w.Y + WobbonDrawHeight};
    DrawTextA(canvas.Handle(), WobbonArt, -1, &r, DT_WORDBREAK);
  }
  canvas.Font.Color = clWhite;
  canvas.TextOut(0, 0, Format(ScoreFormat, FScore, FMiss));
  canvas.Brush.Style = bsSolid;
  Canvas()->Draw(0, 0, *FBuffer);
}
