// What every backend's application, form and cursor table do alike: the globals, the cursor
// table, the form's events, and the application's list of forms. The rest is the backend's.
#include "platform/Forms.h"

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

void TApplication::DestroyForms() {
  for (auto& form : FForms) form->DoDestroy();
  FForms.clear();
  FMainForm = nullptr;
  OnIdle = nullptr;  // it belonged to a form that is gone
}

}  // namespace vcl
