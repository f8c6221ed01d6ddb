// Frames on a screen of another display scale: the back buffer at device pixels, every coordinate
// and text run scaled, the layout of the art decided in field pixels as at 1.
#include <algorithm>
#include <set>
#include <vector>

#include "GameFixture.h"
#include "platform/ScaleFit.h"

namespace {
TEST(DisplayScaleMapping, FieldAndDevicePixels) {
  struct Case {
    double scale;
    int field, device;       // ToDevice(field) == device
    int lastDevice;          // the last device pixel of field pixel `field`
  };
  for (const Case c : {Case{1, 799, 799, 799}, Case{2, 799, 1598, 1599}, Case{1.25, 800, 1000, 1001},
                       Case{1.25, 1, 2, 2}, Case{1.5, 799, 1199, 1199}, Case{1.75, 400, 700, 701}, Case{3, 0, 0, 2}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", field " << c.field);
    EXPECT_EQ(ToDevice(c.field, c.scale), c.device);
    EXPECT_EQ(ToField(c.device, c.scale), c.field) << "a field pixel's first device pixel maps back to it";
    EXPECT_EQ(ToField(c.lastDevice, c.scale), c.field) << "and so does its last";
    EXPECT_EQ(ToField(c.lastDevice + 1, c.scale), c.field + 1) << "the next device pixel is the next field pixel's";
  }
  EXPECT_EQ(ToField(1599, 2), 799) << "the field's last device pixel is still in the field";
}

// The scale on a screen: the desktop's when the window fits the work area at it, else the largest
// that fits (one dpi a step), never below 1; a hair off a whole number is that number.
TEST(ScaleOnAScreen, TheDesktopsWhereTheWindowFitsElseTheLargestThatDoes) {
  // A frame like Windows' at 100 %: 16 px across, 39 px of title bar and border, both growing
  // with the scale; and one of a fixed size, as an X11 window manager's.
  const TOuterSizeAt windows = [](double s) {
    return TOuterSize{ToDevice(800, s) + static_cast<int>(16 * s), ToDevice(600, s) + static_cast<int>(39 * s)};
  };
  const TOuterSizeAt x11 = [](double s) { return TOuterSize{ToDevice(800, s) + 2, ToDevice(600, s) + 30}; };
  struct Case {
    const char* name;
    double desktop;
    const TOuterSizeAt* outer;
    int workWidth, workHeight;
    double scale;
  } const cases[] = {
      {"100 % anywhere", 1.0, &x11, 640, 480, 1.0},
      {"96.5 dpi is 100 %", 96.5 / 96, &x11, 1920, 1080, 1.0},
      {"198 % is 200 %", 1.98, &x11, 3840, 2160, 2.0},
      {"205 % stays", 2.05, &x11, 3840, 2160, 2.05},
      {"200 % where it fits", 2.0, &x11, 1920, 1240, 2.0},
      {"Xft.dpi 192 on 1920 x 1080", 2.0, &x11, 1920, 1080, 168 / 96.0},
      {"125 % on 1366 x 768 above the taskbar", 1.25, &windows, 1366, 728, 109 / 96.0},
      {"175 % on 1920 x 1080 above the taskbar", 1.75, &windows, 1920, 1040, 156 / 96.0},
      {"150 % on a screen too small even at 100 %", 1.5, &windows, 1024, 600, 1.0},
      {"300 % on a wide, low screen", 3.0, &x11, 3840, 1200, 187 / 96.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double scale = FitScale(c.desktop, *c.outer, c.workWidth, c.workHeight);
    EXPECT_DOUBLE_EQ(scale, c.scale);
    if (scale > 1 && scale < NearWhole(c.desktop)) {
      const TOuterSize at = (*c.outer)(scale), above = (*c.outer)(scale + 1 / 96.0);
      EXPECT_TRUE(at.Width <= c.workWidth && at.Height <= c.workHeight) << "it fits";
      EXPECT_FALSE(above.Width <= c.workWidth && above.Height <= c.workHeight) << "one dpi more would not";
    }
  }
}

// A Wayland window's logical size: the field's where it fits the room at the output's scale,
// else the largest that does in whole steps of the field's 4 x 3 shape, never drawn below 1x, a
// whole device scale where the largest is within 2 % above one.
TEST(WaylandWindowOnAnOutput, TheFieldsSizeWhereItFitsElseTheLargestThatDoesInItsShape) {
  struct Case {
    const char* name;
    double outputScale;
    int roomWidth, roomHeight;
    int width, height;
  } const cases[] = {
      {"scale 1 where it fits", 1.0, 1872, 984, 800, 600},
      {"scale 2 where it fits", 2.0, 1232, 704, 800, 600},
      {"scale 2 on 1920 x 1080 less the margin", 2.0, 960 - 48, 540 - 96, 592, 444},
      {"scale 1.75 on 1920 x 1080 less the margin", 1.75, 1097 - 48, 617 - 96, 692, 519},
      {"a narrow room", 2.0, 500, 1000, 500, 375},
      {"too small even at 1x: 1x", 2.0, 300, 200, 400, 300},
      {"too small at 1.5: 1x, in whole steps above it", 1.5, 300, 200, 536, 402},
      {"just above 1x at scale 2: 1x", 2.0, 404, 303, 400, 300},
      {"just above 2x at scale 4: 2x", 4.0, 404, 303, 400, 300},
      {"6 % above 2x at scale 4 stays", 4.0, 412, 309, 412, 309},
      {"2x not reachable in whole steps at scale 3 stays", 3.0, 540, 405, 540, 405},
      {"an output below 1x keeps the field's size", 0.5, 300, 200, 800, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TOuterSize size = WaylandWindowSize(800, 600, c.outputScale, c.roomWidth, c.roomHeight);
    EXPECT_EQ(size.Width, c.width);
    EXPECT_EQ(size.Height, c.height);
    EXPECT_EQ(size.Width * 3, size.Height * 4) << "the field's shape";
  }
}

class ScaledFrame : public GameFixture {
protected:
  void DrawAt(double scale) {
    SetDisplayScale(scale);
    Clock.Count += Clock.Frequency;  // a second on: the pass draws
    bool done = true;
    Form->ApplicationIdle(Form, done);
  }
  TColor At(int x, int y) { return Form->FBuffer->Canvas()->Pixels(x, y); }
  // The rows of device pixels in [top, bottom) x [left, right) that hold anything but black.
  std::set<int> InkRows(int left, int top, int right, int bottom) {
    std::set<int> rows;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (At(x, y) != clBlack) rows.insert(y);
    return rows;
  }
};

TEST_F(ScaledFrame, TheBufferIsTheFieldAtDevicePixelsInTheFramesExactColours) {
  Place(Form->FWobbons->Items(0), wkNormal, 300, 200, 137);
  Form->FWobbons->HitTest(5000, 5000);  // a miss: nothing changes
  DrawAt(2);
  ASSERT_EQ(Form->FBuffer->DeviceWidth(), 1600);
  ASSERT_EQ(Form->FBuffer->DeviceHeight(), 1200);
  std::set<TColor> colours;
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1600; ++x) colours.insert(At(x, y));
  EXPECT_EQ(colours, (std::set<TColor>{clBlack, clWhite, RGB(137, 137, 137)})) << "unsmoothed: no blended pixel";
  // Everything of the target inside its rectangle at the scale, (600, 400) to (800, 640).
  int outside = 0, inside = 0;
  for (int y = 32; y < 1200; ++y) {
    for (int x = 0; x < 1600; ++x) {
      if (At(x, y) == clBlack) continue;
      (x >= 600 && x < 800 && y >= 400 && y < 640 ? inside : outside) += 1;
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 4 * 150);
}

// The art breaks into the same lines at every scale: each line's band of the rectangle has ink at
// 2 exactly where it has ink at 1, and the score line is twice as tall.
TEST_F(ScaledFrame, TheLayoutOfTheArtIsTheSameAtEveryScale) {
  Place(Form->FWobbons->Items(0), wkNormal, 300, 200, 255);
  DrawAt(1);
  const std::set<int> once = InkRows(300, 200, 400, 320);
  const std::set<int> scoreOnce = InkRows(0, 0, 200, 40);
  DrawAt(2);
  const std::set<int> twice = InkRows(600, 400, 800, 640);
  const std::set<int> scoreTwice = InkRows(0, 0, 400, 80);
  ASSERT_FALSE(once.empty());
  const int line = 16;  // the face's line height at 16 px, in field pixels; bands of it at both scales
  for (int band = 0; band * line < 120; ++band) {
    const auto inBand = [&](const std::set<int>& rows, int top, int height) {
      return std::any_of(rows.begin(), rows.end(), [&](int y) { return y >= top && y < top + height; });
    };
    SCOPED_TRACE(testing::Message() << "band " << band);
    EXPECT_EQ(inBand(twice, 400 + 2 * band * line + 2, 2 * line - 4), inBand(once, 200 + band * line + 1, line - 2));
  }
  ASSERT_FALSE(scoreOnce.empty());
  ASSERT_FALSE(scoreTwice.empty());
  const int heightOnce = *scoreOnce.rbegin() - *scoreOnce.begin() + 1;
  const int heightTwice = *scoreTwice.rbegin() - *scoreTwice.begin() + 1;
  EXPECT_NEAR(heightTwice, 2 * heightOnce, 2) << "the score line drawn at 32 px";
}

// Back at 1 the frame is the unscaled frame again, pixel for pixel.
TEST_F(ScaledFrame, BackAtOneEveryPixelIsTheUnscaledFrames) {
  Place(Form->FWobbons->Items(0), wkBonus, 120, 0, 255);
  DrawAt(1);
  std::vector<TColor> before;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) before.push_back(At(x, y));
  DrawAt(1.5);
  EXPECT_EQ(Form->FBuffer->DeviceWidth(), 1200);
  DrawAt(1);
  std::vector<TColor> after;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) after.push_back(At(x, y));
  EXPECT_TRUE(before == after);
}

// The designed place (192, 114) is from the primary monitor's corner whatever monitors lie left of
// or above it, and the window moves up and left only as far as it must to stay whole on the
// primary's usable area.
TEST(PlaceOnAScreen, FromThePrimaryMonitorsCornerKeptWholeOnIt) {
  const struct {
    const char* what;
    TArea primary, usable;
    int width, height;
    TPlace expected;
  } cases[] = {
      {"the primary alone", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 806, 632, {192, 114}},
      {"a monitor to the left", {1920, 0, 1920, 1080}, {1920, 0, 1920, 1040}, 806, 632, {2112, 114}},
      {"a monitor above", {0, 1080, 1920, 1080}, {0, 1080, 1920, 1080}, 806, 632, {192, 1194}},
      {"left of and above, a panel at the top", {1280, 1024, 1366, 768}, {1280, 1056, 1366, 736}, 806, 632, {1472, 1138}},
      {"too low for the place: moved up", {1920, 0, 1024, 768}, {1920, 0, 1024, 728}, 806, 632, {2112, 96}},
      {"too low for the window: its top on the usable area", {1920, 0, 1024, 600}, {1920, 24, 1024, 576}, 806, 632, {2112, 24}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TPlace at = PlaceOnPrimary(c.primary, c.usable, 192, 114, c.width, c.height);
    EXPECT_EQ(at.Left, c.expected.Left);
    EXPECT_EQ(at.Top, c.expected.Top);
  }
}
}  // namespace
