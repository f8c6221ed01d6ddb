// The run-time basics the game is written against: the root object and the random generator.
// Free of SDL, so the target model can use it without linking any of the platform's libraries.
#pragma once

#include <cstdint>

namespace vcl {

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A rectangle in pixels; Right and Bottom lie just outside it.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
};

// Seeds the generator from the clock. Called once per run, by the main form.
void Randomize();
// Seeds the generator with a fixed value, so a test knows every position that follows.
void RandSeed(std::uint64_t Seed);
// A uniform integer in 0 .. Range - 1; 0 when Range is not positive.
std::int32_t Random(std::int32_t Range);

}  // namespace vcl
