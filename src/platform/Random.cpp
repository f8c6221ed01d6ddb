/*
 * Draws random integers from one 64-bit Mersenne Twister, which seeding and drawing share.
 */
#include "platform/System.h"

#include <chrono>
#include <random>

namespace vcl {

namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 generator;  // default-seeded until Randomize or RandSeed
  return generator;
}
}  // namespace

void Randomize() {
  RandSeed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

void RandSeed(std::uint64_t Seed) { Generator().seed(Seed); }

std::int32_t Random(std::int32_t Range) {
  // Random(6) gives 0 to 5; a range of zero or less gives 0 and leaves the generator's state
  // untouched.
  if (Range <= 0) return 0;
  return std::uniform_int_distribution<std::int32_t>(0, Range - 1)(Generator());
}

}  // namespace vcl
