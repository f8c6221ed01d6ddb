/*
 * Builds each sound from two functions of time in seconds, one for pitch in hertz and one for
 * level. Synthesize samples both at every frame, sums the pitch into a running phase, and scales
 * the finished signal to 16 bits. No state outlives a call, so a tone comes out the same each
 * time.
 */
#include "platform/Tones.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vcl {

namespace {
constexpr double Pi = 3.14159265358979323846;
constexpr int Frames = ToneSampleRate / 2;
constexpr int Peak = 24'767;

struct Knot {
  double t, hz;
};

// Pitch that glides smoothly (half-cosine) from one knot to the next.
double Glide(const std::vector<Knot>& knots, double t) {
  // Needs at least one knot, with times strictly rising: equal times would divide by zero below.
  if (t <= knots.front().t) return knots.front().hz;
  for (std::size_t i = 1; i < knots.size(); ++i) {
    if (t <= knots[i].t) {
      const double u = (t - knots[i - 1].t) / (knots[i].t - knots[i - 1].t);
      // Between 610 Hz at 0 s and 380 Hz at 0.1 s, t = 0.05 gives u = 0.5 and 495 Hz.
      return knots[i - 1].hz + (knots[i].hz - knots[i - 1].hz) * (1 - std::cos(Pi * u)) / 2;
    }
  }
  return knots.back().hz;
}

double Ramp(double t, double from, double to) { return std::clamp((t - from) / (to - from), 0.0, 1.0); }

// A voice with a pitch and a level at every moment; a touch of the octave makes it brighter
// without adding zero crossings. Scaled so its loudest sample is the peak.
std::vector<std::int16_t> Synthesize(const std::function<double(double)>& pitch,
                                     const std::function<double(double)>& level, double octave) {
  std::vector<double> signal(Frames);
  double phase = 0;
  double loudest = 0;
  for (int i = 0; i < Frames; ++i) {
    const double t = static_cast<double>(i) / ToneSampleRate;
    signal[i] = level(t) * (std::sin(phase) + octave * std::sin(2 * phase));
    // Summing keeps the wave continuous while the pitch moves; wrapping at a full turn changes
    // neither sine.
    phase = std::fmod(phase + 2 * Pi * pitch(t) / ToneSampleRate, 2 * Pi);
    loudest = std::max(loudest, std::abs(signal[i]));
  }
  std::vector<std::int16_t> samples(Frames);
  // Needs a level above zero somewhere, or loudest stays 0 and divides.
  std::transform(signal.begin(), signal.end(), samples.begin(),
                 [&](double s) { return static_cast<std::int16_t>(std::lround(s / loudest * Peak)); });
  return samples;
}
}  // namespace

std::vector<std::int16_t> HitTone() {
  const std::vector<Knot> knots{{0.0, 610}, {0.1, 380}, {0.27, 940}, {0.38, 380}, {0.5, 600}};
  return Synthesize([&](double t) { return Glide(knots, t); },
                    [](double t) { return Ramp(t, 0, 0.004) * (1 - Ramp(t, 0.4, 0.5)); }, 0.3);
}

std::vector<std::int16_t> BonusTone() {
  const auto pitch = [](double t) {
    if (t < 0.19) return 1260 * std::pow(3150.0 / 1260.0, std::min(t, 0.12) / 0.12);
    return 2145 + 305 * std::sin(2 * Pi * 15 * (t - 0.2));
  };
  // Silent from 0.18 to 0.2 s, which hides the pitch's jump at 0.19.
  const auto level = [](double t) {
    if (t < 0.19) return Ramp(t, 0, 0.003) * std::pow(1 - Ramp(t, 0, 0.18), 1.5);
    return Ramp(t, 0.2, 0.25) * (1 - Ramp(t, 0.3, 0.5));
  };
  return Synthesize(pitch, level, 0.25);
}

}  // namespace vcl
