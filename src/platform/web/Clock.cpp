#include <cmath>

#include "platform/Clock.h"
#include "platform/ClockSource.h"
#include "platform/web/Web.h"

namespace vcl {

// performance.now(), in microseconds: the browser keeps it to a tenth of a millisecond or finer.
std::int64_t SystemCounter() { return std::llround(emscripten_get_now() * 1000.0); }

std::int64_t SystemCounterFrequency() { return 1'000'000; }

// The game's loop blocks in here: emscripten_sleep unwinds the WebAssembly stack (ASYNCIFY) and
// returns to the browser, which draws the frame, runs input handlers and, after the timeout,
// resumes the loop where it stopped. The timeout ends at the next 1/64 s boundary.
void SleepToNextTick(std::uint32_t Milliseconds) {
  const auto now = std::chrono::nanoseconds(std::llround(emscripten_get_now() * 1e6));
  const auto deadline = SleepDeadline(now, Milliseconds);
  emscripten_sleep(static_cast<unsigned>(std::ceil(static_cast<double>((deadline - now).count()) / 1e6)));
}

}  // namespace vcl
