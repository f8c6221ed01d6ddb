// Start-up, the message loop's idle passes, and when a pass ticks or draws.
#include "GameFixture.h"

#ifndef _WIN32
#include <SDL.h>
#endif

namespace {
class GameWindow : public GameFixture {};

TEST_F(GameWindow, CreateLeavesTheGameReadyToRun) {
  ASSERT_EQ(Application.MainForm(), Form);
  EXPECT_EQ(Form->FWobbons->Count(), 1);
  EXPECT_EQ(Form->FWobbons->Items(0).Kind, wkNormal);
  EXPECT_EQ(Form->FScore, 0);
  EXPECT_EQ(Form->FMiss, 0);
  EXPECT_EQ(Form->FLastDraw, 0);
  ASSERT_TRUE(Form->FBuffer);
  EXPECT_EQ(Form->FBuffer->Width(), 800);
  EXPECT_EQ(Form->FBuffer->Height(), 600);
  EXPECT_EQ(Form->FBuffer->Canvas()->Font.Name, Form->Font().Name);
  EXPECT_EQ(Form->FBuffer->Canvas()->Font.Height, -16);
  EXPECT_EQ(&Form->FBuffer->Canvas()->Font.Renderer(), &Form->Font().Renderer());
  EXPECT_EQ(Form->ClientRect().Right, 800);
  EXPECT_EQ(Form->ClientRect().Bottom, 600);
  EXPECT_EQ(Form->Cursor(), crTarget);
  const HCURSOR reticle = Screen.Cursors.Get(crTarget);
  ASSERT_NE(reticle, nullptr);
  EXPECT_EQ(reticle->Width, 32);
  EXPECT_EQ(reticle->Height, 32);
  EXPECT_EQ(reticle->HotX, 15);
  EXPECT_EQ(reticle->HotY, 15);
  EXPECT_TRUE(Application.OnIdle);
  // Until the first frame the window shows the form's button-face colour.
  EXPECT_EQ(Form->Canvas()->Pixels(0, 0), clBtnFace);
  EXPECT_EQ(Form->Canvas()->Pixels(799, 599), clBtnFace);
}

TEST_F(GameWindow, LoopCallsIdleAgainWhileItIsNotDone) {
  int calls = 0;
  Application.OnIdle = [&](TObject*, bool& done) {
    done = false;
    if (++calls == 50) Form->Close();
  };
  Application.Run();  // returns once the main form is closed
  EXPECT_EQ(calls, 50);
}

// One idle pass at a given time after a frame: does it tick, does it draw?
TEST_F(GameWindow, IdlePassTicksOrDraws) {
  struct Step {
    const char* name;
    std::int64_t frequency, frame, after;  // counter rate, count at the last frame, counts since
    bool draws;
  };
  const std::int64_t ns = 1'000'000'000, win = 10'000'000;
  const Step steps[] = {
      {"0.05 s later", ns, 5'000 * ns, ns / 20, false},
      {"1 ns short of 0.1 s", ns, 5'000 * ns, ns / 10 - 1, false},
      {"exactly 0.1 s", ns, 5'000 * ns, ns / 10, true},
      {"exactly 0.1 s, later in the run", ns, 987'654 * ns + 321, ns / 10, true},
      {"0.25 s later", ns, 5'000 * ns, ns / 4, true},
      {"10 MHz counter, one count short of 0.1 s", win, 3'000 * win, win / 10 - 1, false},
      {"10 MHz counter, exactly 0.1 s", win, 3'000 * win + 7, win / 10, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    Clock.Frequency = s.frequency;
    Clock.Count = s.frame;
    Form->FLastDraw = 0;
    bool done = true;
    Form->ApplicationIdle(Form, done);  // the first pass always draws
    ASSERT_EQ(Form->FLastDraw, static_cast<long double>(s.frame) / s.frequency);
    EXPECT_FALSE(done);

    Clock.Count = s.frame + s.after;
    TWobbon& w = Form->FWobbons->Items(0);
    Place(w, wkNormal, 50, 50, 10);
    const long double lastDraw = Form->FLastDraw;
    const int sleeps = Clock.Sleeps;
    done = true;
    Form->ApplicationIdle(Form, done);
    EXPECT_FALSE(done);
    EXPECT_EQ(Form->FNow, static_cast<long double>(Clock.Count) / s.frequency);
    if (s.draws) {
      EXPECT_EQ(Form->FLastDraw, Form->FNow);
      EXPECT_EQ(w.Fade, 10) << "a pass that draws does not tick";
      EXPECT_EQ(Clock.Sleeps, sleeps);
    } else {
      EXPECT_EQ(Form->FLastDraw, lastDraw);
      EXPECT_EQ(w.Fade, 11);
      EXPECT_EQ(Clock.Sleeps, sleeps + 1);
    }
  }
}

#ifndef _WIN32
// SDL's queue, as the display fills it: a press on the game's window, or an event of another kind.
void Post(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  if (type == SDL_MOUSEBUTTONDOWN) {
    for (Uint32 id = 1; id < 100 && event.button.windowID == 0; ++id)
      if (SDL_GetWindowFromID(id) != nullptr) event.button.windowID = id;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.x = 5;  // no target is there
    event.button.y = 590;
  }
  SDL_PushEvent(&event);
}

// The wait between ticks hands a press to the form the moment it comes, so its sound starts then
// rather than at the next tick; a press behind another event keeps its turn, for the loop.
TEST_F(GameWindow, APressDuringTheWaitBetweenTicksIsAShotBeforeTheWaitEnds) {
  InstallTestClock(nullptr);  // the real wait
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  Post(SDL_MOUSEBUTTONDOWN);
  Sleep(1);
  EXPECT_EQ(Form->FMiss, 1);
  Post(SDL_USEREVENT);
  Post(SDL_MOUSEBUTTONDOWN);
  Sleep(1);
  EXPECT_EQ(Form->FMiss, 1);
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN), 1);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  InstallTestClock(&Clock);
}

// A finger on a touch screen, as SDL queues it: the touch itself, and the left press SDL makes of
// the first finger for programs that know no touch.
void Touch(SDL_FingerID finger, float x, float y) {
  SDL_Event event{};
  event.type = SDL_FINGERDOWN;
  event.tfinger.touchId = 7;
  event.tfinger.fingerId = finger;
  event.tfinger.x = x;
  event.tfinger.y = y;
  event.tfinger.pressure = 1;
  for (Uint32 id = 1; id < 100 && event.tfinger.windowID == 0; ++id)
    if (SDL_GetWindowFromID(id) != nullptr) event.tfinger.windowID = id;
  SDL_PushEvent(&event);
  if (finger != 0) return;
  event = SDL_Event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  for (Uint32 id = 1; id < 100 && event.button.windowID == 0; ++id)
    if (SDL_GetWindowFromID(id) != nullptr) event.button.windowID = id;
  event.button.which = SDL_TOUCH_MOUSEID;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = SDL_PRESSED;
  event.button.x = static_cast<Sint32>(x * 800);
  event.button.y = static_cast<Sint32>(y * 600);
  SDL_PushEvent(&event);
}

// Each finger is one shot the moment it lands, where it lands; the press SDL makes of it is none.
TEST_F(GameWindow, EachFingerOnATouchScreenIsOneShotWhereItLands) {
  InstallTestClock(nullptr);  // the real wait
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  TWobbon& w = Form->FWobbons->Items(0);
  Place(w, wkNormal, 300, 200, 10);
  Touch(0, 5 / 800.0f, 590 / 600.0f);  // on no target
  Touch(1, 0.999f, 0.999f);            // a second finger, on none either
  for (int pass = 0; pass < 4; ++pass) Sleep(1);
  EXPECT_EQ(Form->FMiss, 2);
  EXPECT_EQ(Form->FScore, 0);
  Touch(0, 310 / 800.0f, 210 / 600.0f);  // on the figure
  for (int pass = 0; pass < 2; ++pass) Sleep(1);
  EXPECT_EQ(Form->FScore, 1);
  EXPECT_EQ(Form->FMiss, 2);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  InstallTestClock(&Clock);
}
#endif

TEST(Pace, SleepEndsOnTheNext64HzTickAtLeastTheAskedTimeLater) {
  using std::chrono::nanoseconds;
  const nanoseconds period{15'625'000};
  for (const std::int64_t now : {0LL, 1LL, 15'624'999LL, 15'625'000LL, 1'000'000'000'123LL, 14'625'001LL}) {
    for (const std::uint32_t ms : {0u, 1u, 20u}) {
      const nanoseconds deadline = SleepDeadline(nanoseconds(now), ms);
      EXPECT_EQ(deadline.count() % period.count(), 0) << now << " + " << ms;
      EXPECT_GE(deadline, nanoseconds(now) + std::chrono::milliseconds(ms));
      EXPECT_LT(deadline, nanoseconds(now) + std::chrono::milliseconds(ms) + period);
    }
  }
}
}  // namespace
