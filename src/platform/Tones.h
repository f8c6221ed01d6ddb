// The game's two sounds as arithmetic: half a second each of 16-bit mono samples at 44.1 kHz,
// peak exactly 24,767. tools/make_resources writes them as the WAV resources the desktop builds
// play; the page computes them where it plays them, and downloads none.
#pragma once

#include <cstdint>
#include <vector>

namespace vcl {

constexpr int ToneSampleRate = 44'100;

// A tone swinging low, high, low and back, loud throughout and fading over the last 0.1 s.
std::vector<std::int16_t> HitTone();
// Two bright chirps: a quick rise that dies away, then a warble that swells and fades.
std::vector<std::int16_t> BonusTone();

}  // namespace vcl
