// The game window: start-up, the scoring of shots and the frame loop.
#pragma once

#include <cstdint>
#include <memory>

#include "UWobbon.h"
#include "platform/Forms.h"

using namespace vcl;  // the game is written against the platform's names, as designed

constexpr TCursor crTarget = 5;  // the green reticle's index in Screen.Cursors
constexpr int FieldWidth = 800;  // the playing field: the window's client area and the back buffer
constexpr int FieldHeight = 600;
// The rectangle a figure's text art is drawn and clipped in, from the target's (X, Y). It is
// wider and a little shorter than the box shots are tested against (WobbonHitWidth x
// WobbonHitHeight, 85 x 125): the art's widest lines run past the box on the right, and the box
// reaches below the art's last line.
constexpr int WobbonDrawWidth = 100;
constexpr int WobbonDrawHeight = 120;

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
