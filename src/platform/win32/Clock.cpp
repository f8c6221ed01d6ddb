#include "platform/Clock.h"

#include "platform/win32/Win32.h"

namespace vcl {

namespace {
TTestClock* testClock = nullptr;

std::int64_t CounterFrequency() {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}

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

void InstallTestClock(TTestClock* Clock) { testClock = Clock; }

bool QueryPerformanceCounter(std::int64_t* Count) {
  if (testClock) {
    *Count = testClock->Count;
    return true;
  }
  LARGE_INTEGER value;
  const bool read = ::QueryPerformanceCounter(&value) != 0;
  *Count = value.QuadPart;
  return read;
}

bool QueryPerformanceFrequency(std::int64_t* Frequency) {
  static const std::int64_t frequency = CounterFrequency();
  *Frequency = testClock ? testClock->Frequency : frequency;
  return true;
}

void Sleep(std::uint32_t Milliseconds) {
  if (testClock) {
    ++testClock->Sleeps;
    return;
  }
  // The counter in nanoseconds, without overflow for centuries of uptime.
  const auto nowNs = [] {
    std::int64_t count = 0, frequency = 1;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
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
  WaitForSingleObject(timer, INFINITE);
}

}  // namespace vcl
