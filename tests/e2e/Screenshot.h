// A picture of the game window's client area, read back from the X server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Screenshot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row by row
  std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
  void SavePng(const std::string& path) const;
};

// A pixel of the reticle's green as a compositor shows it, the smoothing of an enlarged cursor
// included.
inline bool ReticleGreen(std::uint32_t rgb) { return ((rgb >> 8) & 0xFF) > 128 && (rgb >> 16) < 64 && (rgb & 0xFF) < 64; }
