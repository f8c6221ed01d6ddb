// Finds the font face file for text the game draws, through fontconfig.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vcl {

struct TFontFace {
  std::string File;   // path of the font file
  int Index = 0;      // face index inside the file
};

// Starts loading fontconfig's configuration and list of fonts (some 8 ms) on a thread of its own,
// for the next FindFontFace: the display starts meanwhile.
void PrepareFontFinder();

// The face of PreferredFamily if it is installed, proportional and has every character of
// MustCover (UTF-8); otherwise the first proportional sans-serif face for Japanese that has them.
// nullopt when no installed face qualifies; throws EPlatformError when fontconfig cannot start.
std::optional<TFontFace> FindFontFace(std::string_view PreferredFamily, std::string_view MustCover);

}  // namespace vcl
