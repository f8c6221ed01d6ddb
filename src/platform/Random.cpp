#include "platform/System.h"

#include <chrono>
#include <random>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace vcl {

namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 generator;  // default-seeded until Randomize or RandSeed
  return generator;
}
}  // namespace

void Randomize() {
#ifdef __EMSCRIPTEN__
  // The page's clocks, in microseconds: libc++'s chrono clocks can throw system_error, whose
  // messages would bring the C library's whole printf into the download.
  RandSeed(static_cast<std::uint64_t>(emscripten_get_now() * 1000) ^ static_cast<std::uint64_t>(emscripten_date_now() * 1000));
#else
  RandSeed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
#endif
}

void RandSeed(std::uint64_t Seed) { Generator().seed(Seed); }

std::int32_t Random(std::int32_t Range) {
  // Random(6) gives 0 to 5; a range of zero or less gives 0 and leaves the generator's state
  // untouched.
  if (Range <= 0) return 0;
  return std::uniform_int_distribution<std::int32_t>(0, Range - 1)(Generator());
}

}  // namespace vcl
