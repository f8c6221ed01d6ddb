// The Windows build under Wine at a scale too large for its screen: 125 % on 1366 x 768 and
// 175 % on 1920 x 1080 (the screen size comes from the test's environment, the test's name from
// the build), where the window at
// the desktop's scale would reach below the screen. The field is drawn at the largest scale that
// keeps the window whole, a whole number of dots per inch below the desktop's. No window manager.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Expectations.h"
#include "WineSession.h"
#include "platform/Graphics.h"

namespace {
using namespace std::chrono_literals;
[[maybe_unused]] auto* const wineSession = ::testing::AddGlobalTestEnvironment(new WineSession);


TEST(PLOKPLOK_SCREEN_CASE, TheFieldIsDrawnAtTheLargestScaleThatKeepsTheWindowWhole) {
  const std::string screen = std::getenv("PLOKPLOK_TEST_SCREEN");
  const int width = std::stoi(screen), height = std::stoi(screen.substr(screen.find('x') + 1));
  const int dpi = width == 1366 ? 120 : 168;
  ASSERT_EQ(SetDesktopDpi(dpi), 0);
  auto game = std::make_unique<Game>(std::map<std::string, std::string>{{"PLOKPLOK_WINE_DLLS", NoAudio}},
                                     Scripts + "/wine-run.sh", WindowsBuild + "/plokplok.exe");
  const bool shown = game->WaitForWindow(20s, false);
  XWindowAttributes a{};
  const bool measured = shown && XGetWindowAttributes(SharedServer().Connection(), game->Handle(), &a);
  const auto [cx, cy] = game->ClientOrigin();
  if (shown) ExpectCleanExit(*game);
  SetDesktopDpi(96);
  ASSERT_TRUE(measured) << game->WhyNoWindow();
  // The field's shape at a scale of whole dots per inch, below the desktop's.
  const double scale = a.height / 600.0;
  EXPECT_LT(scale, dpi / 96.0);
  EXPECT_GT(scale, 1.0);
  EXPECT_NEAR(scale * 96, std::round(scale * 96), 96 / 600.0);
  EXPECT_EQ(a.width, vcl::ToDevice(800, std::round(scale * 96) / 96));
  // The client area and the frame's bottom edge on the screen.
  EXPECT_GE(cx, 0);
  EXPECT_GE(cy, 0);
  EXPECT_LE(cx + a.width, width);
  EXPECT_LT(cy + a.height, height) << "no room for the frame's bottom edge";
}
}  // namespace
