/*
 * Rounds a sleep's end up to a multiple of the timer period, counted from the clock's zero.
 */
#include <chrono>

#include "platform/Clock.h"

namespace vcl {

namespace {
constexpr std::chrono::nanoseconds TimerPeriod{15'625'000};  // 64 Hz
}  // namespace

std::chrono::nanoseconds SleepDeadline(std::chrono::nanoseconds now, std::uint32_t ms) {
  const auto earliest = now + std::chrono::milliseconds(ms);
  // An end at 20 ms makes 2 periods, 31.25 ms; an exact multiple stays.
  const auto periods = (earliest.count() + TimerPeriod.count() - 1) / TimerPeriod.count();
  return TimerPeriod * periods;
}

}  // namespace vcl
