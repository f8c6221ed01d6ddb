// The clock the game reads, and the test clock that stands in for it; the counter and the wait
// are the backend's (ClockSource.h).
#include "platform/Clock.h"

#include "platform/ClockSource.h"

namespace vcl {

namespace {
TTestClock* testClock = nullptr;
}  // namespace

void InstallTestClock(TTestClock* Clock) { testClock = Clock; }

bool QueryPerformanceCounter(std::int64_t* Count) {
  *Count = testClock ? testClock->Count : SystemCounter();
  return true;
}

bool QueryPerformanceFrequency(std::int64_t* Frequency) {
  *Frequency = testClock ? testClock->Frequency : SystemCounterFrequency();
  return true;
}

void Sleep(std::uint32_t Milliseconds) {
  if (testClock) {
    ++testClock->Sleeps;
    return;
  }
  SleepToNextTick(Milliseconds);
}

}  // namespace vcl
