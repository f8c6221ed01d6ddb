#include "platform/Clock.h"

#include <cmath>

#include "platform/web/Web.h"

namespace vcl {

namespace {
TTestClock* testClock = nullptr;
constexpr std::int64_t MicrosecondsPerSecond = 1'000'000;
}  // namespace

void InstallTestClock(TTestClock* Clock) { testClock = Clock; }

// performance.now(), in microseconds: the browser keeps it to a tenth of a millisecond or finer.
bool QueryPerformanceCounter(std::int64_t* Count) {
  *Count = testClock ? testClock->Count : std::llround(emscripten_get_now() * 1000.0);
  return true;
}

bool QueryPerformanceFrequency(std::int64_t* Frequency) {
  *Frequency = testClock ? testClock->Frequency : MicrosecondsPerSecond;
  return true;
}

// The game's loop blocks in here: emscripten_sleep unwinds the WebAssembly stack (ASYNCIFY) and
// returns to the browser, which draws the frame, runs input handlers and, after the timeout,
// resumes the loop where it stopped. The timeout ends at the next 1/64 s boundary.
void Sleep(std::uint32_t Milliseconds) {
  if (testClock) {
    ++testClock->Sleeps;
    return;
  }
  const double nowMs = emscripten_get_now();
  const auto now = std::chrono::nanoseconds(std::llround(nowMs * 1e6));
  const auto deadline = SleepDeadline(now, Milliseconds);
  emscripten_sleep(static_cast<unsigned>(std::ceil(static_cast<double>((deadline - now).count()) / 1e6)));
}

}  // namespace vcl
