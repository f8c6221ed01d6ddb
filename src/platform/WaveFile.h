// Reads a RIFF WAVE file's PCM format and samples, for backends that play sounds from the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vcl {

struct TWaveData {
  int Channels = 0;
  int SampleRate = 0;     // frames a second
  int BitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
  std::span<const std::uint8_t> Samples;  // interleaved frames, whole frames only
};

// The PCM format and samples of a WAVE file; nullopt when the bytes are not 8- or 16-bit PCM with
// one or two channels, or a chunk runs past the end.
std::optional<TWaveData> ReadWave(std::span<const std::uint8_t> File);

}  // namespace vcl
