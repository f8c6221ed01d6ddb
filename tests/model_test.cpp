// The target model: spawning, ticking, the bonus flag, hit testing and growth.
#include <gtest/gtest.h>

#include <set>

#include "UWobbon.h"

namespace {
// Resetting a target reads and clears the global BonusPending, and building a list resets its
// first target. The flag is therefore lowered before and after each test, and the fixed seed makes
// the random positions repeat from run to run.
class Model : public ::testing::Test {
protected:
  void SetUp() override {
    BonusPending = false;
    RandSeed(20261215);
  }
  void TearDown() override { BonusPending = false; }

  // Writes the fields directly, so it neither draws random numbers nor consumes the flag. The fade
  // must be 0 to 255, since the cast would turn 256 into 0.
  static void Place(TWobbon& w, TWobbonKind kind, int x, int y, int fade) {
    w.Kind = kind;
    w.X = x;
    w.Y = y;
    w.Fade = static_cast<std::uint8_t>(fade);
  }
  // The position is random, so only its range is checked. At the far corner, (714, 474), the 85 x
  // 125 hit box ends at pixel (798, 598), still inside the 800 x 600 field.
  static void ExpectFreshNormal(const TWobbon& w) {
    EXPECT_EQ(w.Kind, wkNormal);
    EXPECT_EQ(w.Fade, 0);
    EXPECT_GE(w.X, 0);
    EXPECT_LE(w.X, 714);
    EXPECT_GE(w.Y, 0);
    EXPECT_LE(w.Y, 474);
  }
  static void ExpectBonusAtStart(const TWobbon& w) {
    EXPECT_EQ(w.Kind, wkBonus);
    EXPECT_EQ(w.Fade, 255);
    EXPECT_EQ(w.X, 0);
    EXPECT_EQ(w.Y, 0);
  }
};

TEST_F(Model, NewListHoldsOneFreshNormalTarget) {
  for (int run = 0; run < 200; ++run) {
    TWobbonList list;
    ASSERT_EQ(list.Count(), 1);
    ExpectFreshNormal(list.Items(0));
  }
}

TEST_F(Model, SpawnPositionsCoverTheWholeRange) {
  std::set<int> xs, ys;
  TWobbon w;
  // That is about 280 draws for each of 715 columns and 420 for each of 475 rows, so a reachable
  // value is practically certain to turn up.
  for (int i = 0; i < 200000; ++i) {
    w.Reset();
    xs.insert(w.X);
    ys.insert(w.Y);
  }
  EXPECT_EQ(xs.size(), 715u);
  EXPECT_EQ(*xs.rbegin(), 714);
  EXPECT_EQ(ys.size(), 475u);
  EXPECT_EQ(*ys.rbegin(), 474);
}

TEST_F(Model, ItemsOutOfRangeThrows) {
  TWobbonList list;
  EXPECT_THROW(list.Items(1), std::out_of_range);
  EXPECT_THROW(list.Items(-1), std::out_of_range);
}

// One tick from a given state; a respawn is seen as a fresh normal target.
TEST_F(Model, OneTickTransitions) {
  // For a respawned case xAfter and fadeAfter are not read, because the new position is random.
  struct Case {
    TWobbonKind kind;
    int x, fade;
    bool respawned;
    int xAfter, fadeAfter;
  };
  // The cases sit on both sides of each limit. A fade of 254 goes to 255 and lives, while 255
  // respawns instead of wrapping to 0. A bonus at 712 moves to 714 and stays, but from 713 it
  // would reach 715, so it respawns.
  const Case cases[] = {
      {wkNormal, 300, 0, false, 300, 1},   {wkNormal, 300, 128, false, 300, 129},
      {wkNormal, 300, 254, false, 300, 255}, {wkNormal, 300, 255, true, 0, 0},
      {wkBonus, 0, 255, false, 2, 255},    {wkBonus, 712, 255, false, 714, 255},
      {wkBonus, 714, 255, true, 0, 0},     {wkBonus, 713, 255, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " x " << c.x << " fade " << c.fade);
    TWobbonList list;
    Place(list.Items(0), c.kind, c.x, 40, c.fade);
    list.Update();
    const TWobbon& w = list.Items(0);
    if (c.respawned) {
      ExpectFreshNormal(w);
    } else {
      EXPECT_EQ(w.Kind, c.kind);
      EXPECT_EQ(w.X, c.xAfter);
      EXPECT_EQ(w.Y, 40);
      EXPECT_EQ(w.Fade, c.fadeAfter);
    }
  }
}

TEST_F(Model, NormalTargetLivesExactly256Ticks) {
  TWobbonList list;
  // The reference is held across the updates, so the test relies on a target being reset in place
  // in the list.
  TWobbon& w = list.Items(0);
  const int x = w.X, y = w.Y;
  for (int tick = 1; tick <= 255; ++tick) {
    list.Update();
    ASSERT_EQ(w.Fade, tick);
    ASSERT_EQ(w.X, x);
    ASSERT_EQ(w.Y, y);
  }
  // Fade 0 to 255 makes 256 states: 255 ticks climb to the top and this one, the 256th, replaces
  // the target.
  list.Update();
  ExpectFreshNormal(w);
}

TEST_F(Model, BonusCrossesTheFieldIn358Ticks) {
  // Raised before the list is built, because the list's first target takes the flag as it is
  // created.
  BonusPending = true;
  TWobbonList list;
  TWobbon& w = list.Items(0);
  ExpectBonusAtStart(w);
  for (int tick = 1; tick <= 357; ++tick) {
    list.Update();
    ASSERT_EQ(w.Kind, wkBonus);
    ASSERT_EQ(w.X, 2 * tick);
  }
  // After 357 ticks X is 714, the last column allowed. The next step would give 716, so the target
  // respawns, and as a normal one because the flag is already spent.
  list.Update();
  ExpectFreshNormal(w);
}

// Whatever resets a target next consumes the flag: that target, and only it, becomes the bonus.
TEST_F(Model, PendingBonusGoesToTheNextResetOnly) {
  struct Trigger {
    const char* name;
    void (*setUp)(TWobbonList&);
    void (*act)(TWobbonList&);
    int bonusIndex;
  };
  const Trigger triggers[] = {
      {"time-out", [](TWobbonList& l) { Place(l.Items(0), wkNormal, 300, 300, 255); },
       [](TWobbonList& l) { l.Update(); }, 0},
      {"hit", [](TWobbonList& l) { Place(l.Items(0), wkNormal, 300, 300, 7); },
       [](TWobbonList& l) { l.HitTest(310, 310); }, 0},
      {"bonus exit", [](TWobbonList& l) { Place(l.Items(0), wkBonus, 714, 0, 255); },
       [](TWobbonList& l) { l.Update(); }, 0},
  };
  for (const Trigger& t : triggers) {
    SCOPED_TRACE(t.name);
    TWobbonList list;
    t.setUp(list);
    // Raised only after the list exists and is set up; earlier, the list's own first target would
    // have consumed it.
    BonusPending = true;
    t.act(list);
    EXPECT_FALSE(BonusPending);
    // A hit also appends a target, so this loop checks that the new one at index 1 stays normal:
    // the target that was hit is reset first.
    for (int i = 0; i < list.Count(); ++i) {
      if (i == t.bonusIndex)
        ExpectBonusAtStart(list.Items(i));
      else
        EXPECT_EQ(list.Items(i).Kind, wkNormal) << "index " << i;
    }
    list.Items(t.bonusIndex).Reset();
    ExpectFreshNormal(list.Items(t.bonusIndex));
  }
}

TEST_F(Model, NewTargetConsumesThePendingBonus) {
  BonusPending = true;
  // Declaration order matters here: first is constructed before second and so takes the flag.
  TWobbon first;
  TWobbon second;
  ExpectBonusAtStart(first);
  ExpectFreshNormal(second);
  EXPECT_FALSE(BonusPending);
}

// The flag is consumed by the first reset, however many targets reset in the same tick: five
// targets timing out together give one bonus (the lowest index, ticked first) and four normals.
TEST_F(Model, OneFlagMakesOneBonusWhenManyTargetsResetInOneTick) {
  TWobbonList list;
  while (list.Count() < TWobbonList::MaxWobbons) {
    // A hit respawns target 0 at a random place, so it is put back under (1, 1) each time. Lower
    // indices are tested first, so no other target can take the hit.
    Place(list.Items(0), wkNormal, 0, 0, 0);
    list.HitTest(1, 1);
  }
  // All five stand at fade 255, so the single tick below times out every one of them.
  for (int i = 0; i < list.Count(); ++i) Place(list.Items(i), wkNormal, 100 * i, 300, 255);
  BonusPending = true;
  list.Update();
  ExpectBonusAtStart(list.Items(0));
  for (int i = 1; i < list.Count(); ++i) ExpectFreshNormal(list.Items(i));
  EXPECT_FALSE(BonusPending);
}

TEST_F(Model, HitBoxIsHalfOpen85By125) {
  struct Case {
    int dx, dy;
    bool hit;
  };
  // From (200, 100) the box covers x 200 to 284 and y 100 to 224. An offset of 84 or 124 is the
  // last inside, 85 or 125 the first outside.
  const Case cases[] = {{0, 0, true},   {84, 124, true}, {84, 0, true},   {0, 124, true}, {85, 0, false},
                        {0, 125, false}, {-1, 0, false}, {0, -1, false}, {85, 125, false}, {42, 62, true}};
  for (const TWobbonKind kind : {wkNormal, wkBonus}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " at +" << c.dx << ",+" << c.dy);
      TWobbonList list;
      Place(list.Items(0), kind, 200, 100, kind == wkBonus ? 255 : 0);
      // The result is the kind the target had when it was hit, although by then it has been reset.
      EXPECT_EQ(list.HitTest(200 + c.dx, 100 + c.dy), c.hit ? kind : wkNone);
      EXPECT_EQ(list.Count(), c.hit ? 2 : 1);
    }
  }
}

TEST_F(Model, OverlapHitsOnlyTheLowerIndex) {
  TWobbonList list;
  Place(list.Items(0), wkNormal, 700, 470, 3);
  list.HitTest(710, 480);  // grows the list to two
  Place(list.Items(0), wkNormal, 100, 100, 50);
  Place(list.Items(1), wkBonus, 150, 150, 255);
  // The boxes span 100 to 184 by 100 to 224 and 150 to 234 by 150 to 274, so (160, 160) lies in
  // both.
  EXPECT_EQ(list.HitTest(160, 160), wkNormal);
  EXPECT_EQ(list.Items(1).Kind, wkBonus);
  EXPECT_EQ(list.Items(1).X, 150);
  EXPECT_EQ(list.Items(1).Y, 150);
  EXPECT_NE(list.Items(0).Fade, 50);  // respawned
}

TEST_F(Model, HitsGrowTheListToFiveAndNoFurther) {
  TWobbonList list;
  for (int hit = 1; hit <= 8; ++hit) {
    Place(list.Items(0), wkNormal, 10, 10, 100);
    ASSERT_EQ(list.HitTest(20, 20), wkNormal);
    // The count runs 2, 3, 4, 5 and then stays at 5 for the remaining hits.
    EXPECT_EQ(list.Count(), std::min(hit + 1, TWobbonList::MaxWobbons));
    // Once the list is full this is the target appended by the fourth hit, still at fade 0 because
    // nothing ticks here.
    ExpectFreshNormal(list.Items(list.Count() - 1));
  }
}

TEST_F(Model, MissChangesNothing) {
  TWobbonList list;
  Place(list.Items(0), wkNormal, 10, 10, 100);
  list.HitTest(20, 20);
  Place(list.Items(0), wkNormal, 10, 10, 100);
  Place(list.Items(1), wkBonus, 400, 0, 255);
  // The boxes span x 10 to 94 and 400 to 484, so this point is clear of both; the next one is
  // level with target 0 but left of it.
  EXPECT_EQ(list.HitTest(600, 400), wkNone);
  EXPECT_EQ(list.HitTest(-5, 20), wkNone);
  // An assertion, because Items(1) throws if the list is shorter.
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0).Fade, 100);
  EXPECT_EQ(list.Items(0).X, 10);
  EXPECT_EQ(list.Items(1).X, 400);
  EXPECT_EQ(list.Items(1).Kind, wkBonus);
}

TEST_F(Model, SeededGeneratorRepeatsAndStaysInRange) {
  RandSeed(7);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(Random(715));
  RandSeed(7);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random(715), first[static_cast<std::size_t>(i)]);
  // With a bound of 1 the only value is 0, and a zero or negative bound gives 0 as well.
  EXPECT_EQ(Random(1), 0);
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-3), 0);
}
}  // namespace
