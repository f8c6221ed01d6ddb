// The real game on an X11 desktop set to 200 %: the desktop's Xft.dpi of 192 in the server's
// resource database, as a desktop's display settings (or xrdb) put it there for every program.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <set>

#include "../ReticleTable.h"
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
    Display* dpy = SharedServer().Connection();
    const std::string resources = "Xft.dpi:\t192\nXft.antialias:\t1\n";
    XChangeProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "RESOURCE_MANAGER", False), XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(dpy, False);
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
  const auto at = WaitUntil([&] { return TargetToShoot(FieldPixels(game.Shoot(), 2)).has_value(); }, 10s)
                      ? TargetToShoot(FieldPixels(game.Shoot(), 2))
                      : std::nullopt;
  ASSERT_TRUE(at) << "no visible figure";
  // Device coordinates: the second device pixel of the field pixel, which only maps back right.
  const auto [ox, oy] = game.ClientOrigin();
  Display* dpy = SharedServer().Connection();
  const auto press = [&](int x, int y) {
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), ox + x, oy + y, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XSync(dpy, False);
  };
  press(2 * at->first + 1, 2 * at->second + 1);
  EXPECT_TRUE(WaitForLine("Score: 1 Miss: 0"));
  press(1599, 1199);  // no figure's box reaches the field's last column
  EXPECT_TRUE(WaitForLine("Score: 1 Miss: 1"));
}

TEST_F(AtDoubleScale, TheReticleIsTheResourceEnlargedTwice) {
  Display* dpy = SharedServer().Connection();
  const auto [ox, oy] = game.ClientOrigin();
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), ox + 800, oy + 600, CurrentTime);
  XSync(dpy, False);
  XFixesCursorImage* cursor = nullptr;
  WaitUntil([&] {
    if (cursor) XFree(cursor);
    cursor = XFixesGetCursorImage(dpy);
    return cursor && cursor->width == 64;
  }, 5s);
  ASSERT_NE(cursor, nullptr);
  ASSERT_EQ(cursor->width, 64);
  ASSERT_EQ(cursor->height, 64);
  EXPECT_EQ(cursor->xhot, 30);
  EXPECT_EQ(cursor->yhot, 30);
  int wrong = 0;
  for (int row = 0; row < 64; ++row) {
    for (int col = 0; col < 64; ++col) {
      const unsigned long argb = cursor->pixels[row * 64 + col] & 0xFFFFFFFF;
      if (ReticleIsGreen(row / 2, col / 2) ? argb != 0xFF00FF00 : (argb >> 24) != 0) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  XFree(cursor);
}
}  // namespace
