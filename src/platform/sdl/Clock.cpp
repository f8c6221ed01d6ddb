#include "platform/Clock.h"

#include <SDL.h>

#include <thread>

namespace vcl {

namespace {
TTestClock* testClock = nullptr;
}  // namespace

void InstallTestClock(TTestClock* Clock) { testClock = Clock; }

bool QueryPerformanceCounter(std::int64_t* Count) {
  *Count = testClock ? testClock->Count : static_cast<std::int64_t>(SDL_GetPerformanceCounter());
  return true;
}

bool QueryPerformanceFrequency(std::int64_t* Frequency) {
  *Frequency = testClock ? testClock->Frequency : static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
  return true;
}


void Sleep(std::uint32_t Milliseconds) {
  if (testClock) {
    ++testClock->Sleeps;
    return;
  }
  using std::chrono::steady_clock;
  const auto deadline = SleepDeadline(steady_clock::now().time_since_epoch(), Milliseconds);
  std::this_thread::sleep_until(steady_clock::time_point(deadline));
}

}  // namespace vcl
