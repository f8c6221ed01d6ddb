// Shots: points, misses, sounds and the bonus flag, through the form's real press handler.
#include <climits>

#include "GameFixture.h"

namespace {
class Scoring : public GameFixture {};

TEST_F(Scoring, ScoreEvents) {
  struct Case {
    const char* name;
    std::int32_t score, miss;
    TWobbonKind target;  // what stands at (300, 300); wkNone: nothing there
    TMouseButton button;
    std::int32_t scoreAfter, missAfter;
    const char* sound;  // nullptr: none
    bool bonusRaised;
  };
  const Case cases[] = {
      {"first hit", 0, 0, wkNormal, mbLeft, 1, 0, "WAVE_HIT", false},
      {"tenth point", 9, 3, wkNormal, mbLeft, 10, 3, "WAVE_HIT", true},
      {"twentieth point", 19, 0, wkNormal, mbLeft, 20, 0, "WAVE_HIT", true},
      {"tenth point after a bonus", 1009, 0, wkNormal, mbLeft, 1010, 0, "WAVE_HIT", true},
      {"eleventh point", 10, 0, wkNormal, mbLeft, 11, 0, "WAVE_HIT", false},
      {"bonus", 10, 2, wkBonus, mbLeft, 1010, 2, "WAVE_BONUS", false},
      {"bonus from 9", 9, 0, wkBonus, mbLeft, 1009, 0, "WAVE_BONUS", false},
      {"miss", 5, 4, wkNone, mbLeft, 5, 5, nullptr, false},
      {"right button hit", 9, 0, wkNormal, mbRight, 10, 0, "WAVE_HIT", true},
      {"middle button miss", 0, 0, wkNone, mbMiddle, 0, 1, nullptr, false},
      {"extra button hit", 0, 0, wkNormal, mbExtra2, 1, 0, "WAVE_HIT", false},
      {"bonus at the top of the range", INT_MAX - 10, 0, wkBonus, mbLeft, INT_MAX, 0, "WAVE_BONUS", false},
      {"hit at the top of the range", INT_MAX, 0, wkNormal, mbLeft, INT_MAX, 0, "WAVE_HIT", false},
      {"miss at the top of the range", 0, INT_MAX, wkNone, mbLeft, 0, INT_MAX, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sounds.clear();
    BonusPending = false;
    Form->FScore = c.score;
    Form->FMiss = c.miss;
    Place(Form->FWobbons->Items(0), c.target == wkNone ? wkNormal : c.target, c.target == wkNone ? 600 : 280,
          c.target == wkNone ? 400 : 250, c.target == wkBonus ? 255 : 0);
    Press(300, 300, c.button);
    EXPECT_EQ(Form->FScore, c.scoreAfter);
    EXPECT_EQ(Form->FMiss, c.missAfter);
    EXPECT_EQ(Sounds, c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{});
    EXPECT_EQ(BonusPending, c.bonusRaised);
  }
}

TEST_F(Scoring, TenthPointBonusComesBackOnTheNextReset) {
  Form->FScore = 9;
  Place(Form->FWobbons->Items(0), wkNormal, 100, 100, 0);  // black, but a hit all the same
  Press(110, 110);
  ASSERT_TRUE(BonusPending);
  // Neither the target hit by that shot nor the one it appended became the bonus.
  EXPECT_EQ(Form->FWobbons->Items(0).Kind, wkNormal);
  EXPECT_EQ(Form->FWobbons->Items(1).Kind, wkNormal);
  Place(Form->FWobbons->Items(1), wkNormal, 400, 300, 255);
  Form->FWobbons->Update();  // target 1 times out and comes back as the bonus
  EXPECT_EQ(Form->FWobbons->Items(1).Kind, wkBonus);
  EXPECT_FALSE(BonusPending);
  Sounds.clear();
  Press(10, 10);
  EXPECT_EQ(Form->FScore, 1010);
  EXPECT_EQ(Sounds, std::vector<std::string>{"WAVE_BONUS"});
}

// A target that times out in play, through the frame loop's own idle passes, is replaced and
// changes no figure and plays nothing.
TEST_F(Scoring, TimeOutInPlayChangesNoFigure) {
  Place(Form->FWobbons->Items(0), wkNormal, 100, 100, 250);
  bool done = true;
  SetClock(1000);
  Form->ApplicationIdle(Form, done);  // the first pass draws
  for (int pass = 0; pass < 6; ++pass) Form->ApplicationIdle(Form, done);  // within 0.1 s: ticks
  const TWobbon& w = Form->FWobbons->Items(0);
  EXPECT_EQ(w.Fade, 0) << "the target was replaced";
  EXPECT_EQ(Form->FScore, 0);
  EXPECT_EQ(Form->FMiss, 0);
  EXPECT_TRUE(Sounds.empty());
}
}  // namespace
