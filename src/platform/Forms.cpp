// What every backend's application, form and cursor table do alike: the globals, the cursor
// table, the form's events, the application's list of forms and its message loop. The rest is
// the backend's.
#include "platform/Forms.h"

#include "platform/Sound.h"

namespace vcl {

TScreen Screen;
TApplication Application;

void TCursorTable::Set(TCursor Index, HCURSOR Cursor) { FCursors[Index].reset(Cursor); }

HCURSOR TCursorTable::Get(TCursor Index) const {
  const auto found = FCursors.find(Index);
  return found == FCursors.end() ? nullptr : found->second.get();
}

void TForm::Close() { FClosed = true; }

void TForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

void TApplication::AddForm(std::unique_ptr<TForm> Form) {
  TForm* form = Form.get();
  FForms.push_back(std::move(Form));
  if (FMainForm == nullptr) FMainForm = form;
  form->DoCreate();
}

void TApplication::Run() {
  if (FMainForm == nullptr) return;
  // One idle pass before the window shows, so that it opens with the first frame already drawn:
  // not the form's colour for a frame, and one picture put on screen at start instead of two.
  if (OnIdle) {
    bool done = true;
    OnIdle(this, done);
  }
  FMainForm->Show();
  bool soundOpened = false;
  while (!FTerminated && !FMainForm->Closed()) {
    if (DispatchWaitingEvent()) continue;
    bool done = true;
    if (OnIdle) OnIdle(this, done);
    // Finding a sound device can take a tenth of a second or more; the first picture comes first.
    if (!soundOpened) {
      OpenSoundOutput();
      soundOpened = true;
    }
    if (done && !FTerminated && !FMainForm->Closed()) WaitForEvent();
  }
  Finalize();
}

void TApplication::Finalize() {
  DestroyForms();
  if (!FInitialized) return;
  CloseSoundOutput();
  Screen.Cursors.Clear();
  StopPlatform();
  FInitialized = false;
  FTerminated = false;
}

void TApplication::DestroyForms() {
  for (auto& form : FForms) form->DoDestroy();
  FForms.clear();
  FMainForm = nullptr;
  OnIdle = nullptr;  // it belonged to a form that is gone
}

}  // namespace vcl
