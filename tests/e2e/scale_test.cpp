// The real game on an X11 desktop set to 200 %: the desktop's Xft.dpi of 192 in the server's
// resource database, as a desktop's display settings (or xrdb) put it there for every program.
#include <gtest/gtest.h>

#include <set>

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
  void SetUp() override { ASSERT_TRUE(game.WaitForWindow(5000ms, false)) << game.StdErr(); }
  void TearDown() override { ExpectCleanExit(game); }
  bool WaitForLine(const std::string& text) {
    return WaitUntil([&] { return ScaledMismatches(game.Shoot(), text, 2) == 0; }, 5s);
  }
  Game game;
};

TEST_F(AtDoubleScale, TheFieldIsDrawnAt1600By1200InTheFramesExactColours) {
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(SharedServer().Connection(), game.Handle(), &a));
  EXPECT_EQ(a.width, 1600);
  EXPECT_EQ(a.height, 1200);
  EXPECT_EQ(game.ClientOrigin(), std::make_pair(384, 228)) << "its place scaled, which this screen has room for";
  EXPECT_TRUE(WaitForLine("Score: 0 Miss: 0")) << "the score line is not the face's at 32 px";
  // A figure well visible, then every pixel of the picture.
  ASSERT_TRUE(WaitUntil([&] { return BrightestGrey(FieldPixels(game.Shoot(), 2)) > 60; }, 10s));
  const Screenshot shot = game.Shoot();
  std::set<std::uint32_t> odd;
  for (const std::uint32_t p : shot.rgb)
    if (!Grey(p, 0) && p != 0xFF0000) odd.insert(p);
  EXPECT_TRUE(odd.empty()) << odd.size() << " colours that are neither black, a grey, white nor red";
}

TEST_F(AtDoubleScale, APressOnAFiguresDevicePixelHitsAndTheLastDevicePixelIsAMiss) {
  std::optional<Point> at;
  ASSERT_TRUE(WaitUntil([&] { return (at = TargetToShoot(FieldPixels(game.Shoot(), 2))).has_value(); }, 10s))
      << "no visible figure";
  // Device coordinates: the second device pixel of the field pixel, which only maps back right.
  game.Press(2 * at->first + 1, 2 * at->second + 1);
  EXPECT_TRUE(WaitForLine("Score: 1 Miss: 0"));
  game.Press(1599, 1199);  // no figure's box reaches the field's last column
  EXPECT_TRUE(WaitForLine("Score: 1 Miss: 1"));
}

TEST_F(AtDoubleScale, TheReticleIsTheResourceEnlargedTwice) { ExpectReticleOverTheField(game, 2); }
}  // namespace
