// Finding the face: IPAPGothic first, read where its package puts it or found by fontconfig, else
// any other proportional Japanese gothic that has every character, never a fixed-pitch one. Each
// case runs fontconfig on a folder of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Graphics.h"
#include "platform/sdl/FontFinder.h"

using namespace vcl;

namespace {
namespace fs = std::filesystem;
const fs::path IpaFonts = "/usr/share/fonts/opentype/ipafont-gothic";
const fs::path VlFonts = "/usr/share/fonts/truetype/vlgothic";  // Debian's fonts-vlgothic
const char* const MustCover = "\u3000\uFF0F\uFF86\u2283\u2282\u30FD\u03C9\u3046\u3049\u3063\u307C\u3093Score: 0123456789";

// A fontconfig setup that knows only the fonts linked into a fresh folder (file names in the IPA
// fonts' folder, or paths); `renameProportional`
// makes the proportional IPA face show up under another family name, as another vendor's
// proportional gothic would.
class FontSetup {
public:
  FontSetup(const std::vector<fs::path>& files, bool renameProportional) {
    FDir = fs::temp_directory_path() / ("plokplok-fonts-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
    fs::create_directories(FDir / "fonts");
    for (const auto& f : files) fs::create_symlink(IpaFonts / f, FDir / "fonts" / fs::path(f).filename());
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

// The finder opens faces to judge them.
struct TextStarted {
  TextStarted() { StartText(); }
  ~TextStarted() { StopText(); }
  TextStarted(const TextStarted&) = delete;
  TextStarted& operator=(const TextStarted&) = delete;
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
  const TextStarted text;
  struct Case {
    std::vector<fs::path> files;
    bool renamed;
    const char* expectedFile;  // nullptr: none qualifies
  };
  const Case cases[] = {
      {{"ipag.ttf", "ipagp.ttf"}, false, "ipagp.ttf"},  // the preferred face
      {{"ipag.ttf", "ipagp.ttf"}, true, "ipagp.ttf"},   // IPAPGothic missing: the other proportional one
      {{"ipag.ttf"}, false, nullptr},                    // only a fixed-pitch gothic: none
      {{}, false, nullptr},                              // no font at all
      // fontconfig calls VL Gothic neither monospaced nor proportional (a few of its glyphs are
      // neither one cell nor two): its fixed-pitch face is still not taken.
      {{VlFonts / "VL-Gothic-Regular.ttf", VlFonts / "VL-PGothic-Regular.ttf"}, false, "VL-PGothic-Regular.ttf"},
      {{VlFonts / "VL-Gothic-Regular.ttf"}, false, nullptr},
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

// The designed face where its package puts it is read without fontconfig (here one that knows
// no font at all); a packaged file that is not that face, whole, leaves the search to fontconfig.
// IPAPGothic cut to a few letters by fontTools, without 'i', its placeholder glyph made narrow:
// a face whose metrics for a letter it lacks would pass it as proportional.
std::string FaceWithoutI(const fs::path& folder) {
  const fs::path out = folder / "ipagp-without-i.ttf";
  const std::string script =
      "import sys\n"
      "from fontTools import subset\n"
      "from fontTools.ttLib import TTFont\n"
      "font = TTFont(sys.argv[1])\n"
      "s = subset.Subsetter(subset.Options(notdef_outline=True, name_IDs=['*'], name_languages=['*']))\n"
      "s.populate(text='WScore')\n"
      "s.subset(font)\n"
      "font['hmtx']['.notdef'] = (200, 0)\n"
      "font.save(sys.argv[2])\n";
  const fs::path py = folder / "cut.py";
  std::ofstream(py) << script;
  const std::string command = "/usr/bin/python3 " + py.string() + " " + (IpaFonts / "ipagp.ttf").string() + " " + out.string();
  return std::system(command.c_str()) == 0 ? out.string() : std::string();
}

TEST(FontFinder, ThePackagedFaceIsTakenOnlyForWhatItIs) {
  const TextStarted text;
  const std::string proportional = IpaFonts / "ipagp.ttf", fixed = IpaFonts / "ipag.ttf",
                    other = VlFonts / "VL-PGothic-Regular.ttf", missing = "/nonexistent/ipagp.ttf";
  const fs::path folder = fs::temp_directory_path() / ("plokplok-cut-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string withoutI = FaceWithoutI(folder);
  ASSERT_FALSE(withoutI.empty()) << "fontTools could not cut the test face (scripts/deps.sh test installs it)";
  const struct {
    const char* what;
    std::vector<std::string> packaged;
    const char* mustCover;
    const char* expectedFile;  // nullptr: left to fontconfig, which finds none
  } cases[] = {
      {"the designed face", {proportional}, MustCover, "ipagp.ttf"},
      {"after a file that is not there", {missing, proportional}, MustCover, "ipagp.ttf"},
      {"a fixed-pitch face of another family", {fixed}, MustCover, nullptr},
      {"another family's proportional face", {other}, MustCover, nullptr},
      {"a character the face lacks", {proportional}, "Score \U0001F600", nullptr},
      {"the designed family without the narrow letter", {withoutI}, "WScore", nullptr},
  };
  FontSetup none({}, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto face = FindFontFace("IPAPGothic", c.mustCover, c.packaged);
    if (c.expectedFile == nullptr) {
      EXPECT_FALSE(face) << face->File;
    } else {
      ASSERT_TRUE(face);
      EXPECT_EQ(face->File, proportional);
    }
  }
  fs::remove_all(folder);
}
}  // namespace
