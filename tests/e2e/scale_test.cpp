// The real game on an X11 desktop set to 200 %: the desktop's Xft.dpi of 192 in the server's
// resource database, as a desktop's display settings (or xrdb) put it there for every program.
#include <gtest/gtest.h>

#include "Expectations.h"
#include "GameShots.h"
#include "ScoreLine.h"
#include "platform/Graphics.h"

namespace {
using namespace std::chrono_literals;
using namespace vcl;

class DoubleScaleDesktop : public ::testing::Environment {
public:
  void SetUp() override {
    StartText();
    SetDesktopResources("Xft.dpi:\t192\nXft.antialias:\t1\n");
  }
};
[[maybe_unused]] auto* const desktop = ::testing::AddGlobalTestEnvironment(new DoubleScaleDesktop);

class AtDoubleScale : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(game.WaitForWindow(5000ms, false)) << game.WhyNoWindow(); }
  void TearDown() override { ExpectCleanExit(game); }
  Game game;
};

TEST_F(AtDoubleScale, TheFieldIsDrawnAt1600By1200InTheFramesExactColoursAndPressesMapBack) {
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(SharedServer().Connection(), game.Handle(), &a));
  EXPECT_EQ(a.width, 1600);
  EXPECT_EQ(a.height, 1200);
  EXPECT_EQ(game.ClientOrigin(), std::make_pair(384, 228)) << "its place scaled, which this screen has room for";
  ExpectScaledFieldExactAndPressesMappedBack(
      [&] { return game.Shoot(); }, [&](int x, int y) { game.Press(x, y); },
      [&](const std::string& text) { return ScaledMismatches(game.Shoot(), text, 2) == 0; }, 2);
}

TEST_F(AtDoubleScale, TheReticleIsTheResourceEnlargedTwice) { ExpectReticleOverTheField(game, 2); }
}  // namespace
