// Frames composed in the back buffer and read back as pixels.
#include <algorithm>

#include "GameFixture.h"

namespace {
// An empty count leaves allGrey true, so a test that relies on it must also show that something is
// lit.
struct Census {
  int lit = 0;           // pixels that are not black
  int brightest = 0;     // highest channel value among them
  bool allGrey = true;   // red = green = blue for every lit pixel
  int pure = 0;          // pixels equal to the colour asked for
};

class Frame : public GameFixture {
protected:
  void Draw() {
    Clock.Count += Clock.Frequency;  // a second on: the pass draws
    bool done = true;
    Form->ApplicationIdle(Form, done);
  }
  TColor At(int x, int y) { return Form->FBuffer->Canvas()->Pixels(x, y); }
  // The rectangle is half-open and is cut to the 800 x 600 field, so it may reach past an edge.
  // Black as the colour means that none was asked for, and pure then stays 0.
  Census Count(const TRect& r, TColor colour = clBlack) {
    Census c;
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, 600); ++y) {
      for (int x = std::max(r.Left, 0); x < std::min(r.Right, 800); ++x) {
        const TColor p = At(x, y);
        if (p == colour && colour != clBlack) ++c.pure;
        if (p == clBlack) continue;
        ++c.lit;
        c.brightest = std::max({c.brightest, int{GetRValue(p)}, int{GetGValue(p)}, int{GetBValue(p)}});
        c.allGrey = c.allGrey && GetRValue(p) == GetGValue(p) && GetGValue(p) == GetBValue(p);
      }
    }
    return c;
  }
  // The field outside the score line and the given rectangles must be black.
  int LitOutside(std::initializer_list<TRect> rects) {
    int lit = 0;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) {
        const bool inside = std::any_of(rects.begin(), rects.end(), [&](const TRect& r) {
          return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom;
        });
        // With no rectangles any_of is false everywhere, so only the 200 x 16 score corner is
        // exempt.
        if (!inside && !(y < 16 && x < 200) && At(x, y) != clBlack) ++lit;
      }
    }
    return lit;
  }
};

TEST_F(Frame, FirstPassShowsBlackFieldAndScoreLine) {
  Place(Form->FWobbons->Items(0), wkNormal, 300, 300, 0);  // black: invisible
  Draw();
  EXPECT_EQ(LitOutside({}), 0);
  const Census line = Count({0, 0, 200, 16}, clWhite);
  EXPECT_GT(line.pure, 100);
  EXPECT_TRUE(line.allGrey);
}

TEST_F(Frame, NormalTargetShowsItsGreyLevelInsideItsRectangle) {
  // The level read back must be the one placed, so the drawing pass may not tick: at 255 a tick
  // would respawn the target.
  for (const int fade : {1, 100, 254, 255}) {
    SCOPED_TRACE(fade);
    Place(Form->FWobbons->Items(0), wkNormal, 300, 200, fade);
    Draw();
    const Census c = Count({300, 200, 400, 320}, RGB(fade, fade, fade));
    EXPECT_GT(c.pure, 150);
    EXPECT_EQ(c.brightest, fade);
    EXPECT_TRUE(c.allGrey);
    EXPECT_EQ(LitOutside({{300, 200, 400, 320}}), 0);
    // Lines are 16 px high, so seven fill 112 of the 120 rows and the eighth has only 8 rows left.
    EXPECT_GT(Count({300, 200 + 112, 400, 320}).lit, 0) << "the wrapped last line shows its top";
  }
}

TEST_F(Frame, BonusTargetIsPureRed) {
  Place(Form->FWobbons->Items(0), wkBonus, 250, 0, 255);
  Draw();
  // Rows 0 to 15 are left out because white score text there would make lit exceed pure.
  const Census c = Count({250, 16, 350, 120}, clRed);
  EXPECT_GT(c.pure, 150);
  EXPECT_EQ(c.pure, c.lit);
}

TEST_F(Frame, HigherIndexIsDrawnOnTop) {
  TWobbonList& list = *Form->FWobbons;
  Place(list.Items(0), wkNormal, 10, 100, 0);
  // (20, 110) lies in the target placed at (10, 100), and the hit appends the second target. It
  // also respawns the first, so both are placed afterwards.
  list.HitTest(20, 110);
  Place(list.Items(0), wkNormal, 300, 200, 60);
  Place(list.Items(1), wkNormal, 300, 200, 200);
  Draw();
  const Census c = Count({300, 200, 400, 320}, RGB(200, 200, 200));
  EXPECT_GT(c.pure, 150);
  // Both targets share one rectangle. Drawn in the other order, pixels of level 60 would be lit
  // but not pure.
  EXPECT_EQ(c.pure, c.lit) << "the lower target is covered wherever they overlap";
}

TEST_F(Frame, TextIsClippedToTheRectangleAndTheBuffer) {
  // The rectangle would run to (860, 680), so only its first 40 x 40 pixels are in the buffer.
  Place(Form->FWobbons->Items(0), wkNormal, 760, 560, 200);
  Draw();
  EXPECT_GT(Count({760, 560, 800, 600}).lit, 0);
  EXPECT_EQ(LitOutside({{760, 560, 800, 600}}), 0);
}

TEST_F(Frame, ScoreLineFollowsTheFigures) {
  Place(Form->FWobbons->Items(0), wkNormal, 300, 300, 0);
  Draw();
  const Census zero = Count({0, 0, 200, 16}, clWhite);
  Form->FScore = 1012;
  Form->FMiss = 7;
  Draw();
  const Census later = Count({0, 0, 200, 16}, clWhite);
  EXPECT_GT(later.pure, zero.pure);
  // The line is drawn over a target without a box behind it.
  Place(Form->FWobbons->Items(0), wkBonus, 0, 0, 255);
  Draw();
  EXPECT_GT(Count({0, 0, 200, 16}, clRed).pure, 0);
  // An equal white count shows the text is drawn after the target, as red on top would take pixels
  // from it.
  EXPECT_EQ(Count({0, 0, 200, 16}, clWhite).pure, later.pure);
}

TEST_F(Frame, DrawTextClipsALineThatDoesNotFit) {
  TCanvas& canvas = *Form->FBuffer->Canvas();
  canvas.Brush.Color = clBlack;
  // No form pass runs here, so the test clears the buffer itself before it counts pixels.
  canvas.FillRect({0, 0, 800, 600});
  canvas.Brush.Style = bsClear;
  canvas.Font.Color = clWhite;
  TRect r{100, 100, 130, 108};  // narrower and lower than one line
  // The first word has no space to break at, so it must be cut at the right edge, 30 px on.
  DrawTextA(canvas.Handle(), "WWWWWWWW\r\nWWWW", -1, &r, DT_WORDBREAK);
  EXPECT_GT(Count({100, 100, 130, 108}).lit, 0);
  EXPECT_EQ(LitOutside({{100, 100, 130, 108}}), 0);
  canvas.Brush.Style = bsSolid;
}
}  // namespace
