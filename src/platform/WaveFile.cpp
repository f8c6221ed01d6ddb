/*
 * Walks the chunks of a WAVE file held in memory, noting its format and samples, and checks them
 * together once the walk ends, so their order does not matter. The samples are a view into the
 * caller's bytes, which must outlive it.
 */
#include "platform/WaveFile.h"

#include <cstring>

namespace vcl {

namespace {
// The caller makes sure four bytes are there. The top byte is widened first, as its high bit would
// land in an int's sign.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
bool Tag(std::span<const std::uint8_t> b, std::size_t at, const char* tag) { return std::memcmp(&b[at], tag, 4) == 0; }
}  // namespace

std::optional<TWaveData> ReadWave(std::span<const std::uint8_t> File) {
  if (File.size() < 12 || !Tag(File, 0, "RIFF") || !Tag(File, 8, "WAVE")) return std::nullopt;
  TWaveData wave;
  bool haveFormat = false, haveData = false;
  // Chunks: a tag, a 32-bit size, the body, padded to an even length.
  for (std::size_t at = 12; at + 8 <= File.size();) {
    const std::size_t size = Le32(File, at + 4);
    const std::size_t body = at + 8;
    // The loop condition keeps body within the file, so this subtraction cannot wrap.
    if (size > File.size() - body) return std::nullopt;
    if (Tag(File, at, "fmt ")) {
      if (size < 16 || Le16(File, body) != 1 /* PCM */) return std::nullopt;
      wave.Channels = Le16(File, body + 2);
      wave.SampleRate = static_cast<int>(Le32(File, body + 4));
      wave.BitsPerSample = Le16(File, body + 14);
      haveFormat = true;
    } else if (Tag(File, at, "data")) {
      wave.Samples = File.subspan(body, size);
      haveData = true;
    }
    // A 5-byte body is followed by one pad byte, so 6 are skipped.
    at = body + size + (size & 1);
  }
  if (!haveFormat || !haveData) return std::nullopt;
  if (wave.Channels < 1 || wave.Channels > 2 || wave.SampleRate <= 0) return std::nullopt;
  if (wave.BitsPerSample != 8 && wave.BitsPerSample != 16) return std::nullopt;
  const std::size_t frame = static_cast<std::size_t>(wave.Channels) * static_cast<std::size_t>(wave.BitsPerSample / 8);
  // Drops a partial last frame: with 4-byte frames, 10 bytes become 8. The checks above keep frame
  // from being zero.
  wave.Samples = wave.Samples.first(wave.Samples.size() / frame * frame);
  return wave;
}

}  // namespace vcl
