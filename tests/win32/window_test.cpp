// The Win32 window behind the form: its class, style, place and title; presses as window
// messages, the loop, closing, and repainting from the last frame.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "../GameFixture.h"
#include "../Utf32.h"
#include "platform/ClockSource.h"
#include "platform/win32/Dpi.h"
#include "platform/win32/Pointer.h"
#include "platform/ScaleFit.h"
#include "platform/win32/Win32.h"

namespace {
class Win32Window : public GameFixture {
protected:
  HWND Window() { return FindWindowW(L"TfrmPlokPlok", nullptr); }
  void Post(UINT message, WPARAM wParam, int x, int y) {
    PostMessageW(Window(), message, wParam, static_cast<LPARAM>((y << 16) | (x & 0xFFFF)));
  }
  // The loop's idle passes: Run's first pass, which draws the first frame before the window
  // shows and before any message is dispatched, is passed over.
  static TIdleEvent LoopPasses(TIdleEvent pass) {
    return [pass, first = true](TObject* sender, bool& done) mutable {
      if (std::exchange(first, false)) {
        done = false;
        return;
      }
      pass(sender, done);
    };
  }
};

TEST_F(Win32Window, HasTheDesignedTitleStyleAndPlace) {
  HWND window = Window();
  ASSERT_NE(window, nullptr);
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  EXPECT_EQ(Decode(Utf8(title)), DesignedTitle);
  const auto style = static_cast<::DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), ::DWORD{WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX});
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u) << "no resizing, no maximizing";
  EXPECT_NE(GetClassLongPtrW(window, GCL_STYLE) & CS_DBLCLKS, 0u);
  RECT client{}, outer{};
  GetClientRect(window, &client);
  GetWindowRect(window, &outer);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  EXPECT_EQ(outer.left, 192);
  EXPECT_EQ(outer.top, 114);
  EXPECT_NE(reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON)), nullptr) << "the caption shows MAINICON";
}

// (MAKELPARAM and MAKEWPARAM would name DWORD, which the game's names make ambiguous here.)
// Every button and every form a press arrives in (a quick second press is a double-click
// message) is one shot, taken before the next idle pass.
TEST_F(Win32Window, EveryPressMessageIsOneShot) {
  Place(Form->FWobbons->Items(0), wkNormal, 100, 100, 0);
  Post(WM_RBUTTONDOWN, MK_RBUTTON, 110, 110);
  const struct {
    UINT message;
    WPARAM wParam;
  } misses[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON},          {WM_LBUTTONDBLCLK, MK_LBUTTON},
      {WM_RBUTTONDBLCLK, MK_RBUTTON},        {WM_MBUTTONDOWN, MK_MBUTTON},
      {WM_MBUTTONDBLCLK, MK_MBUTTON},        {WM_XBUTTONDOWN, (XBUTTON1 << 16) | MK_XBUTTON1},
      {WM_XBUTTONDBLCLK, (XBUTTON2 << 16) | MK_XBUTTON2},
  };
  for (const auto& m : misses) Post(m.message, m.wParam, 700, 10);
  int calls = 0;
  Application.OnIdle = LoopPasses([&](TObject*, bool& done) {
    done = false;
    ++calls;
    EXPECT_EQ(Form->FScore, 1) << "every press came before the idle pass";
    EXPECT_EQ(Form->FMiss, 7);
    Form->Close();
  });
  Application.Run();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Sounds, std::vector<std::string>{"WAVE_HIT"});
}

// Alt alone and F10 alone (pressed and released; the default window procedure makes SC_KEYMENU
// of that) leave the window out of keyboard menu mode, so the press that follows is a shot.
TEST_F(Win32Window, AltOrF10AloneLeavesTheWindowOutOfMenuModeAndTheNextPressIsAShot) {
  constexpr LPARAM altHeld = LPARAM{1} << 29, released = (LPARAM{1} << 30) | (LPARAM{1} << 31);
  for (const WPARAM key : {WPARAM{VK_MENU}, WPARAM{VK_F10}}) {
    const LPARAM context = key == VK_MENU ? altHeld : 0;
    PostMessageW(Window(), WM_SYSKEYDOWN, key, 1 | context);
    PostMessageW(Window(), WM_SYSKEYUP, key, 1 | context | released);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 700, 10);  // where no target is
  }
  // What the window is told while the keys are handled: entering a menu loop would show here.
  static std::vector<UINT> menuMessages;
  menuMessages.clear();
  HHOOK hook = SetWindowsHookExW(
      WH_CALLWNDPROC,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && (sent->message == WM_ENTERMENULOOP || sent->message == WM_INITMENU ||
                                  sent->message == WM_INITMENUPOPUP || sent->message == WM_MENUSELECT))
          menuMessages.push_back(sent->message);
        return CallNextHookEx(nullptr, code, wParam, lParam);
      },
      nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  // What Alt or F10 released comes to: on Windows this enters the menu loop at once (an Escape
  // waits to end it, should it come).
  PostMessageW(Window(), WM_KEYDOWN, VK_ESCAPE, 1);
  SendMessageW(Window(), WM_SYSCOMMAND, SC_KEYMENU, 0);
  EXPECT_TRUE(menuMessages.empty()) << "SC_KEYMENU entered a menu loop";
  // Alt+Space still opens the system menu (closed again by the Escapes).
  PostMessageW(Window(), WM_KEYDOWN, VK_ESCAPE, 1);
  SendMessageW(Window(), WM_SYSCOMMAND, SC_KEYMENU, ' ');
  EXPECT_NE(std::find(menuMessages.begin(), menuMessages.end(), UINT{WM_ENTERMENULOOP}), menuMessages.end())
      << "Alt+Space opened no menu";
  for (MSG message; PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);) {
  }
  menuMessages.clear();
  int passes = 0;
  Application.OnIdle = LoopPasses([&](TObject*, bool& done) {
    done = false;
    EXPECT_TRUE(menuMessages.empty()) << "a menu loop was entered, message " << std::hex << menuMessages[0];
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
    EXPECT_EQ(info.flags & (GUI_INMENUMODE | GUI_SYSTEMMENUMODE), 0u);
    EXPECT_EQ(Form->FMiss, 2) << "a press only ended the menu mode";
    // Alt+F4 still closes the window; should it not, the test ends the loop itself.
    if (++passes == 1)
      PostMessageW(Window(), WM_SYSKEYDOWN, VK_F4, 1 | altHeld);
    else
      PostMessageW(Window(), WM_CLOSE, 0, 0);
  });
  Application.Run();
  EXPECT_EQ(passes, 1) << "Alt+F4 did not close the window";
  UnhookWindowsHookEx(hook);
}

// While Windows runs its own loop for the window (a drag by the title bar, the system menu open;
// here a loop like theirs), a timer keeps the idle passes going.
TEST_F(Win32Window, IdlePassesGoOnWhileAModalLoopRuns) {
  int passes = 0;
  Application.OnIdle = [&](TObject*, bool& done) {
    done = false;
    ++passes;
  };
  SendMessageW(Window(), WM_ENTERSIZEMOVE, 0, 0);
  const ULONGLONG end = GetTickCount64() + 5000;
  while (passes < 20 && GetTickCount64() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    if (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  SendMessageW(Window(), WM_EXITSIZEMOVE, 0, 0);
  EXPECT_GE(passes, 20);
  EXPECT_FALSE(Form->Closed());
}

TEST_F(Win32Window, CloseMessageEndsTheLoop) {
  int calls = 0;
  Application.OnIdle = [&](TObject*, bool& done) {
    done = false;
    if (++calls == 3) PostMessageW(Window(), WM_CLOSE, 0, 0);
  };
  Application.Run();
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Application.MainForm(), nullptr);
}

// Uncovered, the window paints its last frame again, not the form's colour.
TEST_F(Win32Window, PaintShowsTheLastFrameAgain) {
  Form->Show();
  SetClock(1000);
  Form->FScore = 77;
  bool done = true;
  Form->ApplicationIdle(Form, done);  // draws a frame and shows it
  EXPECT_EQ(Form->Canvas()->Pixels(400, 300), clBlack);
  RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // What the window shows, copied back from its device context.
  TNativeSurface shown(800, 600);
  ::HDC dc = GetDC(Window());
  BitBlt(shown.Dc, 0, 0, 800, 600, dc, 0, 0, 0x00CC0020 /* SRCCOPY, whose macro names DWORD */);
  ReleaseDC(Window(), dc);
  GdiFlush();
  int differing = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const TColor c = Form->FBuffer->Canvas()->Pixels(x, y);
      const std::uint32_t p = (std::uint32_t{(GetRValue)(c)} << 16) | (std::uint32_t{(GetGValue)(c)} << 8) | (GetBValue)(c);
      differing += (shown.Bits[y * 800 + x] & 0xFFFFFF) != p;
    }
  EXPECT_EQ(differing, 0) << "what was painted again is not the last frame";
}
// A change of DPI not made by dragging (the scale changed in the settings) with the pointer on
// another, smaller monitor: the size the window asks for (WM_GETDPISCALEDSIZE) and the one it
// takes (WM_DPICHANGED) are both fitted to the window's own monitor, and agree.
TEST_F(Win32Window, BothDpiMessagesOfAChangeNotMadeByDraggingGiveTheSameSize) {
  HWND window = Window();
  // The pointer's monitor (a stand-in: Wine has one monitor) is where the pointer is, top left.
  static RECT own{}, small{0, 0, 700, 500};
  own = WorkAreaAt(POINT{640, 512});
  const auto system = WorkAreaAt;
  WorkAreaAt = [](POINT at) { return at.x < 50 && at.y < 50 ? small : own; };
  SetCursorPos(5, 5);
  SIZE asked{};
  SendMessageW(window, WM_GETDPISCALEDSIZE, 192, reinterpret_cast<LPARAM>(&asked));
  RECT placed{};
  GetWindowRect(window, &placed);
  RECT suggested{placed.left, placed.top, placed.left + asked.cx, placed.top + asked.cy};
  SendMessageW(window, WM_DPICHANGED, (192 << 16) | 192, reinterpret_cast<LPARAM>(&suggested));
  WorkAreaAt = system;
  // The field's scale the window took is the one its asked size was for (compared through the
  // frame at that DPI: Wine draws every frame at 96 dpi, so the window's own outer size differs).
  const double scale = DisplayScale();
  const SIZE taken = OuterSize(ToDevice(800, scale), ToDevice(600, scale),
                               static_cast<::DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), 192);
  EXPECT_EQ(taken.cx, asked.cx);
  EXPECT_EQ(taken.cy, asked.cy);
  // Fitted to the window's own monitor (1280 x 1024), not the pointer's, which leaves room for
  // no more than the field at 1.
  EXPECT_GT(scale, 1.0) << "fitted to the pointer's monitor";
}

// Dragged to a monitor of 144 dpi, the window takes the size Windows suggests and draws the field
// at 1.5; presses come in device pixels and reach the game as field pixels.
TEST_F(Win32Window, ComingToAMonitorOfOneAndAHalfTimesTheDpiDrawsAtThatScale) {
  HWND window = Window();
  const SIZE outer = OuterSize(1200, 900, static_cast<::DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), 144);
  RECT suggested{40, 30, 40 + outer.cx, 30 + outer.cy};
  SendMessageW(window, WM_DPICHANGED, (144 << 16) | 144, reinterpret_cast<LPARAM>(&suggested));
  RECT client{}, placed{};
  GetClientRect(window, &client);
  GetWindowRect(window, &placed);
  EXPECT_EQ(client.right, 1200);
  EXPECT_EQ(client.bottom, 900);
  EXPECT_EQ(placed.left, 40);
  EXPECT_EQ(placed.top, 30);
  EXPECT_EQ(DisplayScale(), 1.5);
  Place(Form->FWobbons->Items(0), wkNormal, 100, 100, 200);
  SetClock(1000);
  bool done = true;
  Form->ApplicationIdle(Form, done);  // a frame at the new scale
  EXPECT_EQ(Form->FBuffer->DeviceWidth(), 1200);
  int lit = 0;
  for (int y = 150; y < 330; ++y)
    for (int x = 150; x < 300; ++x) lit += Form->Canvas()->Pixels(x, y) == (RGB)(200, 200, 200);
  EXPECT_GT(lit, 2 * 150) << "the window shows the figure at one and a half times its size";
  Post(WM_LBUTTONDOWN, MK_LBUTTON, 165 + 1, 165 + 1);  // on the figure's box
  Post(WM_LBUTTONDOWN, MK_LBUTTON, 1199, 899);        // the field's last device pixel
  int calls = 0;
  Application.OnIdle = LoopPasses([&](TObject*, bool& idleDone) {
    idleDone = false;
    ++calls;
    EXPECT_EQ(Form->FScore, 1) << "the press on the figure's device pixel hit it";
    EXPECT_EQ(Form->FMiss, 1) << "the press on the last device pixel missed";
    Form->Close();
  });
  Application.Run();
  EXPECT_EQ(calls, 1);
}

TEST(Win32Placement, TheWindowMovesUpAndLeftOnlyAsFarAsItMustToFitTheWorkArea) {
  const RECT work{0, 0, 1366, 728};  // 1366 x 768 less a taskbar
  const struct {
    POINT wanted;
    SIZE size;
    POINT placed;
  } cases[] = {
      {{192, 114}, {806, 629}, {192, 99}},     // too low by 15: up by 15
      {{192, 114}, {806, 600}, {192, 114}},    // fits: where the form says
      {{600, 114}, {806, 600}, {560, 114}},    // too far right: left by 40
      {{192, 114}, {1400, 800}, {0, 0}},       // larger than the screen: its top-left corner shows
      {{-50, -20}, {806, 629}, {0, 0}},        // above and left of the screen: moved on
  };
  for (const auto& c : cases) {
    const POINT at = FitInside(work, c.wanted, c.size);
    EXPECT_EQ(at.x, c.placed.x) << c.wanted.x << ", " << c.wanted.y;
    EXPECT_EQ(at.y, c.placed.y) << c.wanted.x << ", " << c.wanted.y;
  }
}
// On a monitor whose DPI would make the window larger than its work area (192 dpi on this
// 1280 x 1024 screen), the field is drawn at the largest scale that fits; Windows asks for that
// size first (WM_GETDPISCALEDSIZE), so the window is sized once, with no correction after.
TEST_F(Win32Window, OnAMonitorTooSmallForItsDpiTheFieldTakesTheLargestScaleThatFits) {
  HWND window = Window();
  SIZE asked{};
  ASSERT_TRUE(SendMessageW(window, WM_GETDPISCALEDSIZE, 192, reinterpret_cast<LPARAM>(&asked)));
  const RECT work = WorkAreaAt(POINT{640, 512});
  EXPECT_LE(asked.cx, work.right - work.left);
  EXPECT_LE(asked.cy, work.bottom - work.top);
  RECT suggested{0, 0, asked.cx, asked.cy};
  SendMessageW(window, WM_DPICHANGED, (192 << 16) | 192, reinterpret_cast<LPARAM>(&suggested));
  const double scale = DisplayScale();
  EXPECT_GT(scale, 1.0);
  EXPECT_LT(scale, 2.0);
  const auto style = static_cast<::DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const SIZE oneDpiMore = OuterSize(ToDevice(800, scale + 1 / 96.0), ToDevice(600, scale + 1 / 96.0), style, 192);
  EXPECT_TRUE(oneDpiMore.cx > work.right - work.left || oneDpiMore.cy > work.bottom - work.top)
      << "a larger scale would fit too";
  // Windows was given the window's size at that scale: the one it then had to take, so it was
  // sized once. (Wine's frames keep their 96-dpi size, so the window here is a little smaller.)
  const SIZE atScale = OuterSize(ToDevice(800, scale), ToDevice(600, scale), style, 192);
  EXPECT_EQ(std::make_pair(asked.cx, asked.cy), std::make_pair(atScale.cx, atScale.cy));
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, ToDevice(800, scale));
  EXPECT_EQ(client.bottom, ToDevice(600, scale));
}

// Touch and pen: each contact is one shot as it lands, where it lands; a mouse pointer's message
// is left to the mouse messages; the mouse press Windows makes of a touch is no second shot; and
// press-and-hold is off over the window.
TEST_F(Win32Window, EachTouchOrPenContactIsOneShotWhereItLands) {
  HWND window = Window();
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetPropW(window, L"MicrosoftTabletPenServiceProperty")), 1u);
  PointerKindOf = [](UINT32 id) { return id <= 2 ? TPointerKind::Touch : id == 3 ? TPointerKind::Pen : TPointerKind::Other; };
  Place(Form->FWobbons->Items(0), wkNormal, 100, 100, 200);
  const auto contact = [&](UINT32 id, int x, int y) {
    POINT at{x, y};
    ClientToScreen(window, &at);
    return SendMessageW(window, WM_POINTERDOWN, id | (POINTER_MESSAGE_FLAG_INCONTACT << 16),
                        static_cast<LPARAM>((at.y << 16) | (at.x & 0xFFFF)));
  };
  EXPECT_EQ(contact(1, 110, 110), 0);  // a finger on the figure
  EXPECT_EQ(contact(2, 700, 10), 0);   // a second finger, on nothing
  EXPECT_EQ(contact(3, 700, 10), 0);   // a pen
  contact(4, 700, 10);                 // the mouse, as a pointer: its press comes as a mouse message
  EXPECT_EQ(Form->FScore, 1);
  EXPECT_EQ(Form->FMiss, 2);
  SetMessageExtraInfo(static_cast<LPARAM>(0xFF515700u | 0x80));  // made of a touch
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, static_cast<LPARAM>((10 << 16) | 700));
  EXPECT_EQ(Form->FMiss, 2);
  SetMessageExtraInfo(0);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, static_cast<LPARAM>((10 << 16) | 700));
  EXPECT_EQ(Form->FMiss, 3);
  PointerKindOf = [](UINT32) { return TPointerKind::Other; };
}

// A finger that lands while the game waits for its next tick is taken at once, as a mouse press
// is, not at the next tick: the wait wakes on pointer input (WM_POINTERDOWN comes by QS_POINTER)
// and the press is dispatched from inside it.
TEST_F(Win32Window, ATouchDuringTheWaitBetweenTicksIsTakenAtOnce) {
  using Clock = std::chrono::steady_clock;
  static std::atomic<Clock::rep> taken{0};
  PointerKindOf = [](UINT32) {
    taken = Clock::now().time_since_epoch().count();
    return TPointerKind::Touch;
  };
  // Wine delivers no pointer input of its own: a posted message stands for it, where the wait
  // asks for pointer input.
  WaitForTimerOrInput = [](HANDLE timer, ::DWORD mask, ::DWORD flags) -> ::DWORD {
    return MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, mask & QS_POINTER ? mask | QS_POSTMESSAGE : mask, flags);
  };
  HWND window = Window();
  POINT at{700, 10};
  ClientToScreen(window, &at);
  std::atomic<Clock::rep> posted{0};
  std::thread finger([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    posted = Clock::now().time_since_epoch().count();
    PostMessageW(window, WM_POINTERDOWN, 1 | (POINTER_MESSAGE_FLAG_INCONTACT << 16),
                 static_cast<LPARAM>((at.y << 16) | (at.x & 0xFFFF)));
  });
  const auto start = Clock::now();
  vcl::SleepToNextTick(500);
  const auto waited = Clock::now() - start;
  finger.join();
  WaitForTimerOrInput = [](HANDLE timer, ::DWORD mask, ::DWORD flags) -> ::DWORD {
    return MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, mask, flags);
  };
  PointerKindOf = [](UINT32) { return TPointerKind::Other; };
  EXPECT_EQ(Form->FMiss, 1) << "the contact was not taken during the wait";
  ASSERT_NE(taken.load(), 0);
  const auto late = Clock::duration(taken.load() - posted.load());
  EXPECT_LT(late, std::chrono::milliseconds(10)) << "taken "
                                                 << std::chrono::duration_cast<std::chrono::milliseconds>(late).count()
                                                 << " ms after it came";
  EXPECT_GE(waited, std::chrono::milliseconds(400)) << "the wait went on to its tick";
}

// A press on the title bar or its buttons: Windows' own wait inside the default window procedure
// (here a stand-in that handles messages for 300 ms, as Windows' loop does until the drag starts
// or the button comes up) does not stop the idle passes.
TEST_F(Win32Window, APressOnTheTitleBarOrItsButtonsDoesNotStopTheGame) {
  static HWND pressed = nullptr;
  DefaultWindowProcedure = [](HWND w, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message != WM_NCLBUTTONDOWN) return DefWindowProcW(w, message, wParam, lParam);
    pressed = w;
    const ULONGLONG end = GetTickCount64() + 300;
    while (GetTickCount64() < end) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      if (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    return 0;
  };
  int passes = 0;
  Application.OnIdle = [&](TObject*, bool& done) {
    done = false;
    ++passes;
  };
  for (const WPARAM part : {HTCAPTION, HTMINBUTTON, HTCLOSE}) {
    SCOPED_TRACE(testing::Message() << "hit-test part " << part);
    passes = 0;
    SendMessageW(Window(), WM_NCLBUTTONDOWN, part, 0);
    EXPECT_EQ(pressed, Window());
    EXPECT_GE(passes, 10) << "idle passes while Windows waited on the press";
  }
  DefaultWindowProcedure = DefWindowProcW;
  EXPECT_FALSE(Form->Closed());
}
}  // namespace
