// What each backend gives the shared clock (Clock.cpp): the system's own counter, and the wait
// to the next 64 Hz boundary.
#pragma once

#include <cstdint>

namespace vcl {

std::int64_t SystemCounter();
std::int64_t SystemCounterFrequency();  // ticks of SystemCounter a second
// Waits at least Milliseconds, then on to the next 64 Hz boundary (SleepDeadline).
void SleepToNextTick(std::uint32_t Milliseconds);

}  // namespace vcl
