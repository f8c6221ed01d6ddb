// A started platform and a created main form, as the program has them before its loop runs,
// with a hand-set clock and the sounds asked for recorded instead of played.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UMain.h"
#include "platform/Clock.h"
#include "platform/Sound.h"

class GameFixture : public ::testing::Test {
protected:
  void SetUp() override {
    BonusPending = false;
    SetPlaySoundHook([this](const char* name) { Sounds.emplace_back(name); });
    InstallTestClock(&Clock);
    Application.Initialize();
    Application.CreateForm(frmPlokPlok);
    Form = frmPlokPlok;
    RandSeed(4242);  // after FormCreate's Randomize: positions from here on are known
  }
  void TearDown() override {
    Application.Finalize();
    SetDisplayScale(1);  // whatever screen a test put the form on
    InstallTestClock(nullptr);
    SetPlaySoundHook(nullptr);
    BonusPending = false;
  }
  void SetClock(long double seconds) { Clock.Count = static_cast<std::int64_t>(seconds * Clock.Frequency); }
  void Press(int x, int y, TMouseButton button = mbLeft) { Form->FormMouseDown(Form, button, 0, x, y); }
  static void Place(TWobbon& w, TWobbonKind kind, int x, int y, int fade) {
    w.Kind = kind;
    w.X = x;
    w.Y = y;
    w.Fade = static_cast<std::uint8_t>(fade);
  }

  TTestClock Clock;
  TfrmPlokPlok* Form = nullptr;
  std::vector<std::string> Sounds;
};
