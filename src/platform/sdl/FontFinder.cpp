#include "platform/sdl/FontFinder.h"

#include <future>

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

#include "platform/Graphics.h"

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

bool Qualifies(FcPattern* font, const FcCharSet* needed) {
  int spacing = FC_PROPORTIONAL;
  FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
  FcBool scalable = FcFalse;
  FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
  FcCharSet* has = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch) return false;
  return spacing == FC_PROPORTIONAL && scalable && FcCharSetIsSubset(needed, has);
}

std::string StringOf(FcPattern* font, const char* object) {
  FcChar8* value = nullptr;
  return FcPatternGetString(font, object, 0, &value) == FcResultMatch ? reinterpret_cast<char*>(value) : "";
}
}  // namespace

namespace {
// The configuration PrepareFontFinder is loading; one that no search took is dropped at exit.
struct TPreparedConfig {
  std::future<FcConfig*> Loading;
  ~TPreparedConfig() {
    if (Loading.valid())
      if (FcConfig* config = Loading.get()) FcConfigDestroy(config);
  }
} prepared;
}  // namespace

void PrepareFontFinder() {
  if (!prepared.Loading.valid()) prepared.Loading = std::async(std::launch::async, [] { return FcInitLoadConfigAndFonts(); });
}

std::optional<TFontFace> FindFontFace(std::string_view PreferredFamily, std::string_view MustCover) {
  // A configuration of our own, dropped when the search is done: the global one belongs to every
  // library in the process (the Wayland window decorations use it too), so it is not ours to end.
  std::unique_ptr<FcConfig, ConfigDeleter> config(prepared.Loading.valid() ? prepared.Loading.get()
                                                                             : FcInitLoadConfigAndFonts());
  if (!config) throw EPlatformError("fontconfig could not load its configuration or its list of fonts");
  const auto needed = CharsOf(MustCover);
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  const std::string preferred(PreferredFamily);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(preferred.c_str()));
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcFontSet, FontSetDeleter> sorted(FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
  if (!sorted) return std::nullopt;
  for (int i = 0; i < sorted->nfont; ++i) {
    FcPattern* font = sorted->fonts[i];
    if (!Qualifies(font, needed.get())) continue;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return TFontFace{StringOf(font, FC_FILE), index};
  }
  return std::nullopt;
}

}  // namespace vcl
