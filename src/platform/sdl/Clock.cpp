#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/Clock.h"
#include "platform/ClockSource.h"
#include "platform/Forms.h"

namespace vcl {

std::int64_t SystemCounter() { return static_cast<std::int64_t>(SDL_GetPerformanceCounter()); }

std::int64_t SystemCounterFrequency() { return static_cast<std::int64_t>(SDL_GetPerformanceFrequency()); }

void SleepToNextTick(std::uint32_t Milliseconds) {
  using std::chrono::steady_clock;
  const steady_clock::time_point deadline(SleepDeadline(steady_clock::now().time_since_epoch(), Milliseconds));
  // Waiting on the display's connection, so that a press is a shot the moment it comes.
  while (steady_clock::now() < deadline && Application.DispatchPressWithin(deadline - steady_clock::now())) {
  }
  std::this_thread::sleep_until(deadline);  // without a connection to wait on, or another event first
}

}  // namespace vcl
