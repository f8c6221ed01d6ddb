#include "platform/win32/Pointer.h"

namespace vcl {

namespace {
template <class TFunction>
TFunction* User32Function(const char* name) {
  return reinterpret_cast<TFunction*>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

TPointerKind SystemPointerKind(UINT32 pointerId) {
  using GetPointerTypeFunction = BOOL WINAPI(UINT32, POINTER_INPUT_TYPE*);
  static GetPointerTypeFunction* const getPointerType = User32Function<GetPointerTypeFunction>("GetPointerType");
  POINTER_INPUT_TYPE type = PT_POINTER;
  if (getPointerType == nullptr || !getPointerType(pointerId, &type)) return TPointerKind::Other;
  return type == PT_TOUCH ? TPointerKind::Touch : type == PT_PEN ? TPointerKind::Pen : TPointerKind::Other;
}
}  // namespace

TPointerKind (*PointerKindOf)(UINT32 PointerId) = SystemPointerKind;

bool PointerInputExists() {
  static const bool exists = User32Function<BOOL WINAPI(UINT32, POINTER_INPUT_TYPE*)>("GetPointerType") != nullptr;
  return exists;
}

::DWORD (*WaitForTimerOrInput)(HANDLE Timer, ::DWORD WakeMask, ::DWORD Flags) = [](HANDLE timer, ::DWORD wakeMask,
                                                                                  ::DWORD flags) {
  return MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, wakeMask, flags);
};

WNDPROC DefaultWindowProcedure = DefWindowProcW;

bool MouseMessageFromTouchOrPen() {
  // The signature Windows puts in the extra information of the mouse messages it makes of a
  // touch or a pen (MI_WP_SIGNATURE, in the top 24 bits).
  constexpr LPARAM SignatureMask = 0xFFFFFF00, Signature = 0xFF515700;
  return (GetMessageExtraInfo() & SignatureMask) == Signature;
}

void TurnOffPressAndHold(HWND Window) {
  // The tablet property, read by Windows 7 and later: no press-and-hold right-click.
  constexpr ULONG_PTR TabletDisablePressAndHold = 0x00000001;
  SetPropW(Window, L"MicrosoftTabletPenServiceProperty", reinterpret_cast<HANDLE>(TabletDisablePressAndHold));
  // Windows 8 and later: none of the feedback drawn for a press-and-hold or a tap either.
  using SetFeedbackFunction = BOOL WINAPI(HWND, FEEDBACK_TYPE, ::DWORD, UINT32, const void*);
  static SetFeedbackFunction* const setFeedback = User32Function<SetFeedbackFunction>("SetWindowFeedbackSetting");
  if (setFeedback == nullptr) return;
  const BOOL off = FALSE;
  for (const FEEDBACK_TYPE feedback : {FEEDBACK_TOUCH_PRESSANDHOLD, FEEDBACK_PEN_PRESSANDHOLD, FEEDBACK_TOUCH_RIGHTTAP,
                                       FEEDBACK_PEN_RIGHTTAP, FEEDBACK_PEN_BARRELVISUALIZATION})
    setFeedback(Window, feedback, 0, sizeof off, &off);
}

}  // namespace vcl
