// The game window: start-up, the scoring of shots and the frame loop.
#pragma once

#include <cstdint>
#include <memory>

#include "UWobbon.h"
#include "platform/Forms.h"

constexpr TCursor crTarget = 5;  // the green reticle's index in Screen.Cursors

class TfrmPlokPlok : public TForm {
public:
  TfrmPlokPlok();

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  // One shot per press of any button at client point (X, Y).
  void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // The application's idle hook: one simulation tick, or one frame at most every 0.1 s.
  void ApplicationIdle(TObject* Sender, bool& Done);

  // The form's state, open to the tests as the form designer's fields are to the form.
  long double FNow = 0;       // clock reading of the current idle pass, seconds
  long double FLastDraw = 0;  // clock reading of the last frame drawn, seconds
  std::unique_ptr<TWobbonList> FWobbons;
  std::int32_t FScore = 0;
  std::int32_t FMiss = 0;
  std::unique_ptr<TBitmap> FBuffer;  // the 800 x 600 back buffer every frame is composed in

private:
  void DrawFrame();
};

extern TfrmPlokPlok* frmPlokPlok;

// The figure every target is drawn as: seven lines joined by CR LF, UTF-8.
extern const char* const WobbonArt;
