// Finding the face: IPAPGothic first, else any other proportional Japanese gothic that has every
// character, never a fixed-pitch one. Each case runs fontconfig on a folder of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sdl/FontFinder.h"

using namespace vcl;

namespace {
namespace fs = std::filesystem;
const fs::path IpaFonts = "/usr/share/fonts/opentype/ipafont-gothic";
const char* const MustCover = "\u3000\uFF0F\uFF86\u2283\u2282\u30FD\u03C9\u3046\u3049\u3063\u307C\u3093Score: 0123456789";

// A fontconfig setup that knows only the fonts linked into a fresh folder; `renameProportional`
// makes the proportional IPA face show up under another family name, as another vendor's
// proportional gothic would.
class FontSetup {
public:
  FontSetup(const std::vector<std::string>& files, bool renameProportional) {
    FDir = fs::temp_directory_path() / ("plokplok-fonts-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
    fs::create_directories(FDir / "fonts");
    for (const auto& f : files) fs::create_symlink(IpaFonts / f, FDir / "fonts" / f);
    std::ofstream conf(FDir / "fonts.conf");
    conf << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (FDir / "fonts").string() << "</dir><cachedir>"
         << (FDir / "cache").string() << "</cachedir>";
    if (renameProportional)
      conf << "<match target=\"scan\"><test name=\"family\"><string>IPAPGothic</string></test>"
              "<edit name=\"family\" mode=\"assign_replace\"><string>Other PGothic</string></edit></match>";
    conf << "</fontconfig>\n";
    conf.close();
    setenv("FONTCONFIG_FILE", (FDir / "fonts.conf").c_str(), 1);
  }
  ~FontSetup() {
    unsetenv("FONTCONFIG_FILE");
    std::error_code ignored;
    fs::remove_all(FDir, ignored);
  }
  FontSetup(const FontSetup&) = delete;
  FontSetup& operator=(const FontSetup&) = delete;

private:
  static inline int serial = 0;
  fs::path FDir;
};

// The families fontconfig lists under the current setup.
std::string InstalledFamilies() {
  std::string out;
  if (FILE* list = popen("fc-list : family", "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, list)) out += buffer;
    pclose(list);
  }
  return out;
}

TEST(FontFinder, PrefersIpaPGothicThenAnyProportionalGothicNeverAFixedOne) {
  struct Case {
    std::vector<std::string> files;
    bool renamed;
    const char* expectedFile;  // nullptr: none qualifies
  };
  const Case cases[] = {
      {{"ipag.ttf", "ipagp.ttf"}, false, "ipagp.ttf"},  // the preferred face
      {{"ipag.ttf", "ipagp.ttf"}, true, "ipagp.ttf"},   // IPAPGothic missing: the other proportional one
      {{"ipag.ttf"}, false, nullptr},                    // only a fixed-pitch gothic: none
      {{}, false, nullptr},                              // no font at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.files.size() << " files, renamed " << c.renamed);
    FontSetup setup(c.files, c.renamed);
    if (c.renamed) {
      const std::string families = InstalledFamilies();
      ASSERT_EQ(families.find("IPAPGothic"), std::string::npos) << families;
      ASSERT_NE(families.find("Other PGothic"), std::string::npos) << families;
    }
    const auto face = FindFontFace("IPAPGothic", MustCover);
    if (c.expectedFile == nullptr) {
      EXPECT_FALSE(face) << face->File;
    } else {
      ASSERT_TRUE(face);
      EXPECT_EQ(fs::path(face->File).filename(), c.expectedFile);
    }
  }
}
}  // namespace
