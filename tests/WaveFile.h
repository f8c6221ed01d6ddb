// Reading the game's WAVE files back in tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes{std::istreambuf_iterator<char>(in), {}};
}

inline std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::uint16_t Le16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

// The 16-bit samples of a canonical 44-byte-header PCM WAVE file.
inline std::vector<std::int16_t> Samples(const Bytes& wav, std::size_t header = 44) {
  if (wav.size() <= header) return {};
  std::vector<std::int16_t> s((wav.size() - header) / 2);
  std::memcpy(s.data(), wav.data() + header, s.size() * 2);
  return s;
}
