// The high-resolution clock and the sleep that paces the game.
#pragma once

#include <chrono>
#include <cstdint>

namespace vcl {

// The counter's current value; only differences between readings mean anything.
bool QueryPerformanceCounter(std::int64_t* Count);
// The counter's ticks per second.
bool QueryPerformanceFrequency(std::int64_t* Frequency);

// Waits at least Milliseconds, then on to the next tick of a 64 Hz timer (every 15.625 ms), so a
// game that sleeps 1 ms per simulation tick runs about 64 ticks a second on any machine.
void Sleep(std::uint32_t Milliseconds);

// When Sleep called at `now` returns: at least `ms` later, on the next 64 Hz boundary after that.
std::chrono::nanoseconds SleepDeadline(std::chrono::nanoseconds now, std::uint32_t ms);

// A clock that tests set by hand: while installed, the counter reads Count and Sleep only records.
struct TTestClock {
  std::int64_t Count = 0;
  std::int64_t Frequency = 1'000'000;
  int Sleeps = 0;
};
void InstallTestClock(TTestClock* Clock);  // nullptr puts the real clock back

}  // namespace vcl
