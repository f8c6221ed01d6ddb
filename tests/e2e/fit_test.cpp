// The real game on an X11 desktop set to 200 % (Xft.dpi 192) whose 1920 x 1080 screen is too low
// for the window at 200 %: the field is drawn at the largest scale at which the window, frame
// included, fits the usable area, crisp, and the whole window is on the screen.
#include <gtest/gtest.h>

#include "Desktop.h"
#include "Expectations.h"
#include "ScoreLine.h"
#include "platform/Graphics.h"

namespace {
using namespace std::chrono_literals;
using namespace vcl;

class DoubleScaleDesktop : public ::testing::Environment {
public:
  void SetUp() override {
    StartText();
    SetDesktopResources("Xft.dpi:\t192\n");
  }
};
[[maybe_unused]] auto* const desktop = ::testing::AddGlobalTestEnvironment(new DoubleScaleDesktop);

TEST(OnAScreenTooLowForTheDesktopsScale, TheFieldIsDrawnAtTheLargestScaleThatKeepsTheWindowWhole) {
  WindowManager wm;
  Game game;
  ASSERT_TRUE(game.WaitForWindow(10s, false)) << game.WhyNoWindow();
  Display* dpy = SharedServer().Connection();
  std::vector<long> frame;
  ASSERT_TRUE(WaitUntil([&] { return (frame = WindowLongs(dpy, game.Handle(), "_NET_FRAME_EXTENTS")).size() == 4; }, 5s));
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(dpy, game.Handle(), &a));
  const double scale = a.height / 600.0;
  EXPECT_LT(scale, 2.0);
  EXPECT_GT(scale, 1.0);
  EXPECT_EQ(a.width, ToDevice(800, scale)) << "the field's shape at " << scale;
  // Whole on the screen, frame included, and one dot per inch more would not fit.
  const auto [cx, cy] = game.ClientOrigin();
  EXPECT_GE(cx - frame[0], 0);
  EXPECT_GE(cy - frame[2], 0);
  EXPECT_LE(cx + a.width + frame[1], 1920);
  EXPECT_LE(cy + a.height + frame[3], 1080);
  EXPECT_GT(ToDevice(600, scale + 1 / 96.0) + frame[2] + frame[3], 1080);
  // Crisp: the score line in the face at that size, pixel for pixel.
  EXPECT_TRUE(WaitUntil([&] { return ScaledMismatches(game.Shoot(), "Score: 0 Miss: 0", scale) == 0; }, 5s));
  ExpectCleanExit(game);
}
}  // namespace
