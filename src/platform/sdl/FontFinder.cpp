#include "platform/sdl/FontFinder.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Messages.h"

namespace vcl {

namespace {
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct CharSetDeleter {
  void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};

std::unique_ptr<FcCharSet, CharSetDeleter> CharsOf(std::string_view text) {
  std::unique_ptr<FcCharSet, CharSetDeleter> chars(FcCharSetCreate());
  const auto* at = reinterpret_cast<const FcChar8*>(text.data());
  int left = static_cast<int>(text.size());
  while (left > 0) {
    FcChar32 c = 0;
    const int used = FcUtf8ToUcs4(at, &c, left);
    if (used <= 0) break;
    if (c >= 0x20) FcCharSetAddChar(chars.get(), c);  // line ends are never drawn
    at += used;
    left -= used;
  }
  return chars;
}

// Scalable and with every character needed, by fontconfig's list.
bool Covers(FcPattern* font, const FcCharSet* needed) {
  FcBool scalable = FcFalse;
  FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
  FcCharSet* has = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch) return false;
  return scalable && FcCharSetIsSubset(needed, has);
}

struct FontCloser {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using TOpenFont = std::unique_ptr<TTF_Font, FontCloser>;

TOpenFont Open(const TFontFace& face) { return TOpenFont(TTF_OpenFontIndex(face.File.c_str(), 16, face.Index)); }

int Advance(TTF_Font* font, char32_t c) {
  int advance = 0;
  if (TTF_GlyphMetrics32(font, c, nullptr, nullptr, nullptr, nullptr, &advance) != 0) return -1;
  return advance;
}

// A proportional face draws a narrow letter narrower than a wide one; a fixed-pitch face draws
// every Latin letter in the same half cell. Both letters must be the face's own: for one it
// lacks, the metrics are its placeholder glyph's.
bool Proportional(TTF_Font* font) {
  if (TTF_GlyphIsProvided32(font, U'i') == 0 || TTF_GlyphIsProvided32(font, U'W') == 0) return false;
  const int narrow = Advance(font, U'i'), wide = Advance(font, U'W');
  return narrow > 0 && narrow < wide;
}

bool HasEveryCharacter(TTF_Font* font, std::string_view text) {
  const auto* at = reinterpret_cast<const FcChar8*>(text.data());
  int left = static_cast<int>(text.size());
  while (left > 0) {
    FcChar32 c = 0;
    const int used = FcUtf8ToUcs4(at, &c, left);
    if (used <= 0) return false;
    if (c >= 0x20 && TTF_GlyphIsProvided32(font, c) == 0) return false;
    at += used;
    left -= used;
  }
  return true;
}

// A packaged file is taken only for what it is meant to be: the designed family, whole.
bool IsPackagedFace(const TFontFace& face, std::string_view family, std::string_view mustCover) {
  if (access(face.File.c_str(), R_OK) != 0) return false;
  const TOpenFont font = Open(face);
  if (!font) return false;
  const char* name = TTF_FontFaceFamilyName(font.get());
  return name != nullptr && family == name && Proportional(font.get()) && HasEveryCharacter(font.get(), mustCover);
}

std::string StringOf(FcPattern* font, const char* object) {
  FcChar8* value = nullptr;
  return FcPatternGetString(font, object, 0, &value) == FcResultMatch ? reinterpret_cast<char*>(value) : "";
}
}  // namespace

namespace {
// After the preferred family: the proportional Japanese gothics Debian packages, nearest to it
// first, then whatever sans-serif face the system's configuration gives for Japanese.
constexpr const char* FallbackFamilies[] = {"VL PGothic", "TakaoPGothic", "Noto Sans CJK JP", "sans-serif"};

// The configuration PrepareFontFinder is loading; one that no search took is dropped at exit.
struct TPreparedConfig {
  std::future<FcConfig*> Loading;
  ~TPreparedConfig() {
    if (Loading.valid())
      if (FcConfig* config = Loading.get()) FcConfigDestroy(config);
  }
} prepared;
}  // namespace

std::span<const std::string> PackagedFontFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> list;
    if (std::getenv("FONTCONFIG_FILE") != nullptr || std::getenv("FONTCONFIG_PATH") != nullptr) return list;
    const std::string all = PLOKPLOK_FONT_FILES;
    for (std::size_t start = 0; start < all.size();) {
      const std::size_t end = std::min(all.find(';', start), all.size());
      if (end > start) list.push_back(all.substr(start, end - start));
      start = end + 1;
    }
    return list;
  }();
  return files;
}

void PrepareFontFinder(std::span<const std::string> PackagedFiles) {
  for (const auto& file : PackagedFiles)
    if (access(file.c_str(), R_OK) == 0) return;
  if (!prepared.Loading.valid()) prepared.Loading = std::async(std::launch::async, [] { return FcInitLoadConfigAndFonts(); });
}

std::optional<TFontFace> FindFontFace(std::string_view PreferredFamily, std::string_view MustCover,
                                      std::span<const std::string> PackagedFiles) {
  for (const auto& file : PackagedFiles)
    if (TFontFace face{file, 0}; IsPackagedFace(face, PreferredFamily, MustCover)) return face;
  // A configuration of our own, dropped when the search is done: the global one belongs to every
  // library in the process (the Wayland window decorations use it too), so it is not ours to end.
  std::unique_ptr<FcConfig, ConfigDeleter> config(prepared.Loading.valid() ? prepared.Loading.get()
                                                                             : FcInitLoadConfigAndFonts());
  if (!config) throw EPlatformError(Tr("fontconfig could not load its configuration or its list of fonts"));
  const auto needed = CharsOf(MustCover);
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  const std::string preferred(PreferredFamily);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(preferred.c_str()));
  for (const char* family : FallbackFamilies)
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcFontSet, FontSetDeleter> sorted(FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
  if (!sorted) return std::nullopt;
  for (int i = 0; i < sorted->nfont; ++i) {
    FcPattern* font = sorted->fonts[i];
    if (!Covers(font, needed.get())) continue;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    TFontFace face{StringOf(font, FC_FILE), index};
    if (const TOpenFont open = Open(face); open && Proportional(open.get())) return face;
  }
  return std::nullopt;
}

}  // namespace vcl
