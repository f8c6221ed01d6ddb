// The wait between ticks on a real X server: a press that comes while the wait is under way wakes
// it through the display connection and is a shot at once, not when the wait ends.
// GoogleTest before Xlib, whose macros (None) clash with its names; Xlib before the game's
// names, one of which (Screen) Xlib has too.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "XSession.h"
#include "../GameFixture.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class WaitOnX : public GameFixture {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", SharedServer().Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    GameFixture::SetUp();
  }
};

TEST_F(WaitOnX, APressDuringTheWaitBetweenTicksIsAShotAtOnce) {
  InstallTestClock(nullptr);  // the real wait
  Form->Show();
  Display* dpy = SharedServer().Connection();
  const Window window = FindWindowByTitle(dpy, DefaultRootWindow(dpy), GameTitle);
  ASSERT_NE(window, 0u);
  XWindowAttributes a{};
  for (const auto end = Clock::now() + 5s; Clock::now() < end; std::this_thread::sleep_for(5ms))
    if (XGetWindowAttributes(dpy, window, &a) && a.map_state == IsViewable) break;
  ASSERT_EQ(a.map_state, IsViewable);
  Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 5, 590, &x, &y, &child);  // no target there
  // The window's own events (shown, exposed, focus) are the loop's business, and one waiting would
  // end the wait before the press: they are not queued for this test, whenever they come, and
  // those already queued are let go.
  SDL_EventState(SDL_WINDOWEVENT, SDL_IGNORE);
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  const auto original = Form->OnMouseDown;
  std::atomic<Clock::rep> handled{0};
  Form->OnMouseDown = [&](TObject* sender, TMouseButton button, TShiftState shift, int fx, int fy) {
    handled = Clock::now().time_since_epoch().count();
    original(sender, button, shift, fx, fy);
  };
  std::atomic<Clock::rep> pressed{0};
  // The press, from a connection of its own, a tenth of a second into a wait of two seconds: the
  // rest of the wait is the margin for a busy machine's late press.
  std::thread presser([&] {
    Display* other = XOpenDisplay(SharedServer().Name().c_str());
    std::this_thread::sleep_for(100ms);
    pressed = Clock::now().time_since_epoch().count();
    XTestFakeMotionEvent(other, -1, x, y, 0);
    XTestFakeButtonEvent(other, 1, True, 0);
    XTestFakeButtonEvent(other, 1, False, 0);
    XCloseDisplay(other);
  });
  Sleep(2000);
  const auto ended = Clock::now().time_since_epoch().count();
  presser.join();
  Form->OnMouseDown = original;
  SDL_EventState(SDL_WINDOWEVENT, SDL_ENABLE);
  EXPECT_EQ(Form->FMiss, 1) << "the press was not taken during the wait";
  ASSERT_NE(handled.load(), 0);
  // Taken within the first half of what was left of the wait after it came; at the wait's end
  // it would have been taken with the wait all but over.
  EXPECT_LT(handled - pressed, (ended - pressed) / 2)
      << "taken " << std::chrono::duration<double, std::milli>(Clock::duration(handled - pressed)).count()
      << " ms after it came, the wait ending "
      << std::chrono::duration<double, std::milli>(Clock::duration(ended - pressed)).count() << " ms after it";
}
}  // namespace
