// The Windows build (build-windows/plokplok.exe) under Wine in the private Xvfb: the build tree's
// prefix, one persistent wineserver for a test program, and the game started in it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "ScoreLine.h"
#include "XSession.h"

using namespace std::chrono_literals;

inline const std::string Scripts = SCRIPTS_DIR;
inline const std::string WindowsBuild = WINDOWS_BUILD_DIR;
// Wine with its audio drivers switched off, and with only the PulseAudio one.
inline const std::string NoAudio = "mscoree,mshtml,winemenubuilder.exe,winealsa.drv,winepulse.drv=";
inline const std::string PulseOnly = "mscoree,mshtml,winemenubuilder.exe,winealsa.drv=";

// Runs a shell command with the build tree's Wine environment; its exit status.
inline int InWine(const std::string& command, const std::string& root = "") {
  const std::string rootSetting = root.empty() ? "" : "PLOKPLOK_WINE_ROOT='" + root + "' ";
  return std::system(("DISPLAY=" + SharedServer().Name() + " " + rootSetting + "bash -c 'source " + Scripts +
                      "/wine-env.sh && " + command + "'")
                         .c_str());
}

// Sets the prefix's display scale as Windows' display settings keep it (LogPixels), and starts the
// persistent wineserver anew (and its desktop): Wine 10 takes the scale once, as its server
// starts, where Wine 8 read it for every program. 0 where all went well.
inline int SetDesktopDpi(int dpi) {
  return InWine(R"(wine reg add "HKCU\Control Panel\Desktop" /v LogPixels /t REG_DWORD /d )" + std::to_string(dpi) +
                " /f >/dev/null 2>&1 && wineserver -k && wineserver -w; wineserver -p && " + Scripts + "/wine-run.sh " +
                WindowsBuild + "/tests/desktop_ready.exe");
}

// One persistent wineserver for the whole test program (each Wine program then starts in a tenth
// of a second), and the score line read with the Windows build's own glyphs.
class WineSession : public ::testing::Environment {
public:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(WindowsBuild + "/plokplok.exe")) << "build the Windows build first";
    // A server the previous Wine test left lingering (they stay a few seconds after their last
    // program) would refuse the persistent one: it goes first.
    ASSERT_EQ(InWine("wineserver -k 2>/dev/null; wineserver -w; wineserver -p"), 0);
    ASSERT_EQ(InWine(Scripts + "/wine-run.sh " + WindowsBuild + "/tests/desktop_ready.exe"), 0);
    const std::string glyphs = WindowsBuild + "/wine/glyphs.txt";
    ASSERT_EQ(InWine(Scripts + "/wine-run.sh " + WindowsBuild + "/tests/glyph_dump.exe >" + glyphs + " 2>&1"), 0);
    auto reference = GlyphTableText(glyphs);
    ASSERT_TRUE(reference) << "no glyphs in " << glyphs;
    UseReferenceText(std::move(reference));
  }
  // Waits for the server to be gone: the next test program starts one of its own at once.
  void TearDown() override { InWine("wineserver -k; wineserver -w"); }
};

// The Windows game under Wine, its window shown.
inline std::unique_ptr<Game> StartWineGame(std::map<std::string, std::string> env = {}) {
  env.try_emplace("PLOKPLOK_WINE_DLLS", NoAudio);
  auto game = std::make_unique<Game>(env, Scripts + "/wine-run.sh", WindowsBuild + "/plokplok.exe");
  if (game->WaitForWindow(20s)) return game;
  std::fprintf(stderr, "wine_test: the game's window did not come: %s\n", game->WhyNoWindow().c_str());
  return nullptr;
}
