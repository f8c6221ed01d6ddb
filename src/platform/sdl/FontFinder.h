// Finds the font face file for text the game draws: the designed face where its package puts it,
// else through fontconfig.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vcl {

struct TFontFace {
  std::string File;   // path of the font file
  int Index = 0;      // face index inside the file
};

// Where the packages this build is made for install the designed face (PLOKPLOK_FONT_FILES at
// configure time); none while FONTCONFIG_FILE or FONTCONFIG_PATH points fontconfig elsewhere, so
// that such a setting decides the face as it does for every other program.
std::span<const std::string> PackagedFontFiles();

// Starts loading fontconfig's configuration and list of fonts (some 8 ms, more on a busy machine)
// on a thread of its own, for the next FindFontFace: the display starts meanwhile. Only where no
// packaged file of the designed face is there: otherwise the search will not need fontconfig.
void PrepareFontFinder(std::span<const std::string> PackagedFiles);

// The first of PackagedFiles that is a face of PreferredFamily, proportional and with every
// character of MustCover (UTF-8), read without fontconfig, whose configuration takes longer to
// load than the rest of the start together. Otherwise fontconfig's: the face of PreferredFamily if
// it is installed and qualifies, else of VL PGothic, TakaoPGothic or Noto Sans CJK JP, else the
// first proportional sans-serif face for Japanese that does. nullopt when no installed face qualifies; throws EPlatformError when fontconfig cannot
// start. Proportional is judged by the advances of narrow and wide Latin letters, as drawn:
// fontconfig marks a face monospaced only when every glyph is one or two cells wide, which a
// fixed-pitch Japanese face with a few other widths is not. Needs text drawing started
// (StartText).
std::optional<TFontFace> FindFontFace(std::string_view PreferredFamily, std::string_view MustCover,
                                      std::span<const std::string> PackagedFiles = {});

}  // namespace vcl
