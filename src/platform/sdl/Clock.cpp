#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/Clock.h"
#include "platform/ClockSource.h"

namespace vcl {

std::int64_t SystemCounter() { return static_cast<std::int64_t>(SDL_GetPerformanceCounter()); }

std::int64_t SystemCounterFrequency() { return static_cast<std::int64_t>(SDL_GetPerformanceFrequency()); }

void SleepToNextTick(std::uint32_t Milliseconds) {
  using std::chrono::steady_clock;
  const auto deadline = SleepDeadline(steady_clock::now().time_since_epoch(), Milliseconds);
  std::this_thread::sleep_until(steady_clock::time_point(deadline));
}

}  // namespace vcl
