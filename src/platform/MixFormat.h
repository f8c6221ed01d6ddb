// Converts a sound's PCM samples to the format an audio engine mixes in (its rate, channels and
// sample type), once per sound, so that the engine takes them as they are.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/WaveFile.h"

namespace vcl {

struct TMixFormat {
  int SampleRate = 48'000;
  int Channels = 2;
  int ContainerBits = 32;  // bits a sample takes: 16, 24 or 32
  int ValidBits = 32;      // of which carry the sample (24 in a 32-bit container)
  bool Float = true;       // IEEE float (32 bits) rather than signed integers
  int BytesPerFrame() const { return Channels * ContainerBits / 8; }
};

// Whether the format is one that MixForEngine writes.
bool CanMix(const TMixFormat& Format);

// The sound's frames in the mix format: resampled to its rate (cubic interpolation), a mono sound
// on the first two channels (front left and right in Windows' channel order), a stereo one on
// them as it is, a mono engine given the average; further channels silent. Empty when the format
// is not one CanMix takes.
std::vector<std::uint8_t> MixForEngine(const TWaveData& Sound, const TMixFormat& Format);

}  // namespace vcl
