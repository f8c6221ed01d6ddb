// Touch and pen on Windows: the pointer messages of Windows 8 and later (their calls looked up at
// run time, so the program still starts on Windows 7), the mouse messages Windows makes of a
// touch, and the press-and-hold that would turn a held finger into a right-click.
#pragma once

#include "platform/win32/Win32.h"

namespace vcl {

enum class TPointerKind { Other, Touch, Pen };
// What kind of contact a WM_POINTER* message is about; Other where Windows has no pointer calls.
// Tests put a stand-in here.
extern TPointerKind (*PointerKindOf)(UINT32 PointerId);

// Whether the mouse message being handled is one Windows made of a touch or a pen contact.
bool MouseMessageFromTouchOrPen();

// Turns press-and-hold (its ring, and the right-click it makes of a held finger or pen) and the
// pen's tap feedback off over the window: every contact is a shot where it lands.
void TurnOffPressAndHold(HWND Window);

// Whether Windows has pointer input (Windows 8 and later): its queue-state flags (QS_POINTER,
// QS_TOUCH) are refused before.
bool PointerInputExists();

// The clock's wait between ticks: until Timer is due, or input of the kinds WakeMask names
// (MsgWaitForMultipleObjectsEx's queue-state flags) comes, or with Flags MWMO_INPUTAVAILABLE
// waits in the queue already. Tests put a stand-in here: Wine delivers no pointer input of its
// own, so a posted message stands for it.
extern ::DWORD (*WaitForTimerOrInput)(HANDLE Timer, ::DWORD WakeMask, ::DWORD Flags);

// The default window procedure the game's windows hand what they do not handle to. Tests put a
// stand-in here for what Windows does inside it (the wait of a press on the title bar).
extern WNDPROC DefaultWindowProcedure;

}  // namespace vcl
