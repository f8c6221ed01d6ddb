// The Windows build under Wine on a screen set to 200 % (the prefix's LogPixels at 192, as
// Windows' display settings put it), on a 1800 x 1400 screen that cannot hold the window at
// (192, 114) scaled: drawn at twice the size, presses mapped back, and placed whole on the
// screen. No window manager: openbox would move a window that does not fit by itself.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "Expectations.h"
#include "GameShots.h"
#include "WineSession.h"

namespace {
[[maybe_unused]] auto* const wineSession = ::testing::AddGlobalTestEnvironment(new WineSession);


// The white device pixels of score lines as the Windows build draws them at 2, by text.
std::map<std::string, std::set<std::pair<int, int>>> WindowsScoreLines(const std::vector<std::string>& lines) {
  const std::string file = WindowsBuild + "/wine/glyphs-2x.txt";
  std::string command = Scripts + "/wine-run.sh " + WindowsBuild + "/tests/glyph_dump.exe 2";
  for (const std::string& line : lines) command += " \"" + line + "\"";
  EXPECT_EQ(InWine(command + " >" + file + " 2>/dev/null"), 0);
  std::map<std::string, std::set<std::pair<int, int>>> ink;
  std::ifstream in(file);
  for (std::string row; std::getline(in, row);) {
    const auto tab = row.find('\t');
    if (tab == std::string::npos) continue;
    std::istringstream pixels(row.substr(tab + 1));
    int x = 0, y = 0;
    char comma = 0;
    auto& set = ink[row.substr(0, tab)];
    while (pixels >> x >> comma >> y) set.emplace(x, y);
  }
  return ink;
}

class At200Percent : public ::testing::Test {
protected:
  void SetUp() override {
    lines = WindowsScoreLines({"Score: 0 Miss: 0", "Score: 1 Miss: 0", "Score: 1 Miss: 1"});
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(SetDesktopDpi(192), 0);
    game = StartWineGame();
    ASSERT_TRUE(game) << "no window";
  }
  void TearDown() override {
    if (game) ExpectCleanExit(*game);
    SetDesktopDpi(96);
  }
  // Whether the score line's 480 x 40 device pixels are exactly the line's.
  bool Shows(const std::string& text) {
    const Screenshot shot = game->Shoot();
    const auto& ink = lines[text];
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 480; ++x)
        if ((shot.At(x, y) == 0xFFFFFF) != ink.count({x, y})) return false;
    return true;
  }
  std::map<std::string, std::set<std::pair<int, int>>> lines;
  std::unique_ptr<Game> game;
};

TEST_F(At200Percent, TheFieldIsDrawnAtTwiceTheSizeWholeOnTheScreenAndPressesMapBack) {
  Display* dpy = SharedServer().Connection();
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(dpy, game->Handle(), &a));
  EXPECT_EQ(a.width, 1600);
  EXPECT_EQ(a.height, 1200);
  // (384, 114 x 2) would put the bottom edge near 1490: the window moved up and left just so far
  // that its frame ends at the screen's edges (a Windows frame at 200 % is under 20 pixels).
  const auto [cx, cy] = game->ClientOrigin();
  EXPECT_LE(cx + 1600, 1800);
  EXPECT_GE(cx + 1600, 1800 - 20);
  EXPECT_LE(cy + 1200, 1400);
  EXPECT_GE(cy + 1200, 1400 - 20);
  ExpectScaledFieldExactAndPressesMappedBack([&] { return game->Shoot(); }, [&](int x, int y) { game->Press(x, y); },
                                             [&](const std::string& text) { return Shows(text); }, 2);
}

TEST_F(At200Percent, TheReticleIsTheResourceEnlargedTwice) { ExpectReticleOverTheField(*game, 2); }
}  // namespace
