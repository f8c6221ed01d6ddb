#include <cmath>

#include "platform/Clock.h"
#include "platform/ClockSource.h"
#include "platform/Forms.h"
#include "platform/web/Web.h"

namespace vcl {

// performance.now(), in microseconds: the browser keeps it to a tenth of a millisecond or finer.
std::int64_t SystemCounter() { return std::llround(emscripten_get_now() * 1000.0); }

std::int64_t SystemCounterFrequency() { return 1'000'000; }

// The game's loop blocks in here: the wait unwinds the WebAssembly stack (ASYNCIFY) and returns
// to the browser, which draws the frame, runs input handlers and, after the timeout, resumes the
// loop where it stopped. The timeout ends at the next 1/64 s boundary; a press that comes
// meanwhile resumes the loop at once and is handed to the form, so its sound starts in the
// press's own task, and the wait goes on to the boundary.
void SleepToNextTick(std::uint32_t Milliseconds) {
  const auto now = [] { return std::chrono::nanoseconds(std::llround(emscripten_get_now() * 1e6)); };
  const auto deadline = SleepDeadline(now(), Milliseconds);
  for (auto left = deadline - now(); left.count() > 0; left = deadline - now()) {
    const auto ms = static_cast<unsigned>(std::ceil(static_cast<double>(left.count()) / 1e6));
    if (plok_sleep_or_press(ms) == 0) return;
    if (!Application.DispatchPressWithin(std::chrono::nanoseconds(0))) {
      emscripten_sleep(ms);  // a press no form takes now: the tick still waits its time
      return;
    }
  }
}

}  // namespace vcl
