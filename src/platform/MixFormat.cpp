#include "platform/MixFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vcl {

namespace {
// Sample `index` of channel `channel` of the sound, from -1 to 1; the ends are held.
float SampleAt(const TWaveData& sound, std::int64_t frames, std::int64_t index, int channel) {
  index = std::clamp<std::int64_t>(index, 0, frames - 1);
  const std::size_t at = static_cast<std::size_t>(index * sound.Channels + channel);
  if (sound.BitsPerSample == 8) return (static_cast<float>(sound.Samples[at]) - 128.0f) / 128.0f;
  const auto low = sound.Samples[at * 2], high = sound.Samples[at * 2 + 1];
  return static_cast<float>(static_cast<std::int16_t>(low | high << 8)) / 32768.0f;
}

// Catmull-Rom between b and c, t from 0 to 1: smooth, and exact on the source's own samples.
float Cubic(float a, float b, float c, float d, float t) {
  return b + 0.5f * t * (c - a + t * (2 * a - 5 * b + 4 * c - d + t * (3 * (b - c) + d - a)));
}

void Write(std::uint8_t* out, float value, const TMixFormat& format) {
  value = std::clamp(value, -1.0f, 1.0f);
  if (format.Float) {
    std::memcpy(out, &value, sizeof value);
    return;
  }
  // Full scale is 2^(valid bits - 1), as in the 16-bit sounds, so those convert exactly; the
  // valid bits are the high ones of the container and the rest stay zero.
  const double scale = std::ldexp(1.0, format.ValidBits - 1);
  const auto sample = static_cast<std::int64_t>(std::clamp(std::round(value * scale), -scale, scale - 1)) *
                      (std::int64_t{1} << (format.ContainerBits - format.ValidBits));
  const auto bits = static_cast<std::uint32_t>(sample);
  for (int byte = 0; byte < format.ContainerBits / 8; ++byte) out[byte] = static_cast<std::uint8_t>(bits >> (8 * byte));
}
}  // namespace

bool CanMix(const TMixFormat& format) {
  if (format.SampleRate < 8'000 || format.SampleRate > 768'000 || format.Channels < 1 || format.Channels > 32) return false;
  if (format.Float) return format.ContainerBits == 32 && format.ValidBits == 32;
  return (format.ContainerBits == 16 || format.ContainerBits == 24 || format.ContainerBits == 32) &&
         format.ValidBits >= 8 && format.ValidBits <= format.ContainerBits;
}

std::vector<std::uint8_t> MixForEngine(const TWaveData& sound, const TMixFormat& format) {
  const int bytesPerSample = sound.BitsPerSample / 8;
  if (!CanMix(format) || sound.SampleRate <= 0 || sound.Channels < 1 || sound.Channels > 2 || bytesPerSample < 1) return {};
  const std::int64_t frames = static_cast<std::int64_t>(sound.Samples.size()) / (std::int64_t{bytesPerSample} * sound.Channels);
  if (frames == 0) return {};
  const std::int64_t outFrames = (frames * format.SampleRate + sound.SampleRate - 1) / sound.SampleRate;
  const std::size_t frameBytes = static_cast<std::size_t>(format.BytesPerFrame());
  std::vector<std::uint8_t> out(static_cast<std::size_t>(outFrames) * frameBytes, 0);
  const int sampleBytes = format.ContainerBits / 8;
  for (std::int64_t i = 0; i < outFrames; ++i) {
    // Exact rational position in the source, so a long sound does not drift.
    const std::int64_t numerator = i * sound.SampleRate;
    const std::int64_t at = numerator / format.SampleRate;
    const float t = static_cast<float>(numerator % format.SampleRate) / static_cast<float>(format.SampleRate);
    float channel[2] = {0, 0};
    for (int c = 0; c < sound.Channels; ++c)
      channel[c] = Cubic(SampleAt(sound, frames, at - 1, c), SampleAt(sound, frames, at, c),
                         SampleAt(sound, frames, at + 1, c), SampleAt(sound, frames, at + 2, c), t);
    if (sound.Channels == 1) channel[1] = channel[0];
    std::uint8_t* frame = out.data() + static_cast<std::size_t>(i) * frameBytes;
    if (format.Channels == 1) {
      Write(frame, (channel[0] + channel[1]) / 2, format);
    } else {
      Write(frame, channel[0], format);
      Write(frame + sampleBytes, channel[1], format);
    }
  }
  return out;
}

}  // namespace vcl
