#include "platform/Clock.h"
#include "platform/ClockSource.h"
#include "platform/Forms.h"

#include "platform/win32/Pointer.h"
#include "platform/win32/Win32.h"

namespace vcl {

namespace {
// One waitable timer for the game's thread, high-resolution where Windows has that kind (10
// 1803 and later); the plain kind keeps to the system's timer tick, which by default is the
// same 1/64 s.
HANDLE PaceTimer() {
  static HANDLE timer = [] {
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
    constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x00000002;
#endif
    HANDLE made = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    return made ? made : CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }();
  return timer;
}
}  // namespace

std::int64_t SystemCounter() {
  LARGE_INTEGER value;
  ::QueryPerformanceCounter(&value);
  return value.QuadPart;
}

std::int64_t SystemCounterFrequency() {
  static const std::int64_t frequency = [] {
    LARGE_INTEGER value;
    ::QueryPerformanceFrequency(&value);
    return value.QuadPart;
  }();
  return frequency;
}

void SleepToNextTick(std::uint32_t Milliseconds) {
  // The counter in nanoseconds, without overflow for centuries of uptime.
  const auto nowNs = [] {
    const std::int64_t count = SystemCounter(), frequency = SystemCounterFrequency();
    return std::chrono::nanoseconds(count / frequency * 1'000'000'000 + count % frequency * 1'000'000'000 / frequency);
  };
  const auto now = nowNs();
  const auto wait = SleepDeadline(now, Milliseconds) - now;
  HANDLE timer = PaceTimer();
  LARGE_INTEGER due;
  due.QuadPart = -((wait.count() + 99) / 100);  // relative, in 100 ns units
  if (timer == nullptr || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    ::Sleep(static_cast<DWORD>((wait.count() + 999'999) / 1'000'000));
    return;
  }
  // A press that comes while the game waits, of a mouse button, a finger or a pen
  // (WM_POINTERDOWN comes by QS_POINTER), is handed to the form at once, so its sound starts now
  // and not at the next tick.
  // (The flags are Windows 8's: Windows 7 refuses the whole wait for them.) Input of those kinds
  // that is not a press (a release) is waited past: after it, only new input wakes the wait.
  const DWORD presses = QS_MOUSEBUTTON | (PointerInputExists() ? QS_POINTER | QS_TOUCH : 0);
  DWORD flags = MWMO_INPUTAVAILABLE;
  for (;;) {
    const DWORD woken = WaitForTimerOrInput(timer, presses, flags);
    if (woken == WAIT_OBJECT_0) return;
    if (woken != WAIT_OBJECT_0 + 1) {  // the wait failed: the timer alone
      WaitForSingleObject(timer, INFINITE);
      return;
    }
    flags = Application.DispatchPressWithin(std::chrono::nanoseconds(0)) ? MWMO_INPUTAVAILABLE : 0;
  }
}

}  // namespace vcl
