// What a player hears, checked on a sound server's sink: the hit and the bonus sounds.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "platform/Sound.h"
#include "platform/SoundThread.h"

#include <X11/Xlib.h>

#include "Desktop.h"
#include "GameShots.h"
#include "ScoreLine.h"

// Hits targets until the red bonus figure shows, then hits it: the first hit is heard as
// WAVE_HIT and the bonus as WAVE_BONUS, each scored. Leaves the game with the bonus sound played.
inline void ExpectHitAndBonusHeard(const Game& game, const MonitorRecording& recording) {
  using namespace std::chrono_literals;
  // Hits until the red bonus shows; the first hit's sound is checked on the way.
  std::optional<std::array<int, 4>> red;
  for (int shot = 0; shot < 60 && !red; ++shot) {
    const auto at = WaitForTarget(game);
    ASSERT_TRUE(at);
    const std::size_t mark = recording.Mark();
    game.Press(at->first, at->second);
    if (shot == 0) {
      ASSERT_TRUE(recording.WaitFor(mark + 30'000, 5s));
      const auto samples = recording.Samples();
      EXPECT_GT(Likeness(samples, mark, "WAVE_HIT"), 0.95);
      EXPECT_LT(Likeness(samples, mark, "WAVE_BONUS"), 0.5);
    }
    ASSERT_TRUE(WaitForScoreLine([&] { return game.Shoot(); }, ScoreLine{shot + 1, 0}));
    red = RedBox(game.Shoot());
  }
  ASSERT_TRUE(red) << "no red figure after 60 shots";
  // A target still black on the black field may lie over the bonus and take the shot, as it would
  // a player's (the first target in play whose box holds the press is hit): then that hit is heard
  // out and the bonus aimed at again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const ScoreLine before = ReadScoreLine(game.Shoot()).value_or(ScoreLine{});
    // The last hit's sound has ended: all that follows is the bonus sound.
    ASSERT_TRUE(WaitUntil([&] {
      const auto samples = recording.Samples();
      return samples.size() > 4410 && std::all_of(samples.end() - 4410, samples.end(), [](std::int16_t v) { return v == 0; });
    }, 3s));
    const std::size_t mark = recording.Mark();
    // Aimed where the bonus is by the time of the press, not where the screenshot saw it: it moves
    // some 128 pixels a second, and a busy machine takes its time between the two.
    const auto shotAt = std::chrono::steady_clock::now();
    red = RedBox(game.Shoot());
    ASSERT_TRUE(red) << "the bonus went before it was shot";
    game.Press((*red)[0] + 40 + BonusTravel(std::chrono::steady_clock::now() - shotAt), (*red)[1] + 30);
    std::optional<ScoreLine> after;
    ASSERT_TRUE(WaitUntil([&] { return (after = ReadScoreLine(game.Shoot())) && *after != before; }, 3s))
        << "the press at the bonus changed nothing";
    if (*after == ScoreLine{before.score + 1, before.miss}) continue;  // a hidden target took it
    EXPECT_EQ(*after, (ScoreLine{before.score + 1000, before.miss}));
    ASSERT_TRUE(recording.WaitFor(mark + 30'000, 5s));
    const auto samples = recording.Samples();
    EXPECT_GT(Likeness(samples, mark, "WAVE_BONUS"), 0.95);
    EXPECT_LT(Likeness(samples, mark, "WAVE_HIT"), 0.5);
    return;
  }
  FAIL() << "hidden targets took five shots at the bonus";
}

// A property of the one playback stream on the server, as `pactl list sink-inputs` gives it;
// empty when there is no such stream or property.
inline std::string StreamProperty(const SoundServer& server, const std::string& key) {
  const std::string out = CommandOutput({"pactl", "list", "sink-inputs"}, server.ClientEnv());
  const std::string line = "\t\t" + key + " = \"";
  const std::size_t at = out.find(line);
  if (at == std::string::npos) return "";
  const std::size_t begin = at + line.size();
  return out.substr(begin, out.find('"', begin) - begin);
}

// While the player is at the game (its window active, not minimized) its stream is held, silent
// between sounds; once the player is in another window, or the game is minimized, the stream goes
// SoundReleaseSilence later (within two seconds more).
// The game active in front of a player who walked away: its stream held for the minute, let go
// after it (and the release silence), and held again at the first motion over the window, before
// any press.
inline void ExpectStreamLetGoWhileUntouchedAndHeldAgainAtAMotion(const Game& game, const SoundServer& server) {
  using namespace std::chrono_literals;
  ASSERT_TRUE(WaitUntil([&] { return server.SinkInputs() == 1; }, 10s)) << "no stream while the game is active";
  const auto untouched = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitUntil([&] { return server.SinkInputs() == 0; },
                        vcl::TSoundThread::HoldIdle + vcl::SoundReleaseSilence + 15s))
      << "the stream stayed while nobody touched the game";
  EXPECT_GE(std::chrono::steady_clock::now() - untouched, vcl::TSoundThread::HoldIdle - 10s)
      << "let go before the player had been away a minute";
  game.MovePointer(300, 200);
  game.MovePointer(310, 210);
  EXPECT_TRUE(WaitUntil([&] { return server.SinkInputs() == 1; }, 3s)) << "no stream at the motion";
}

inline void ExpectStreamHeldOnlyWhileActive(const Game& game, const SoundServer& server) {
  using namespace std::chrono_literals;
  ASSERT_TRUE(WaitUntil([&] { return server.SinkInputs() == 1; }, 5s)) << "no stream while the game is active";
  EXPECT_FALSE(WaitUntil([&] { return server.SinkInputs() != 1; }, vcl::SoundReleaseSilence + 1s))
      << "the stream went while the game was active";

  Display* dpy = SharedServer().Connection();
  OtherWindow other;
  ASSERT_TRUE(other.Activate());
  EXPECT_TRUE(WaitUntil([&] { return server.SinkInputs() == 0; }, vcl::SoundReleaseSilence + 2s))
      << "the stream stayed with the player in another window";

  // The press that brings the game back is a shot, and the stream comes back with the player.
  const auto empty = EmptyPoint(game.Shoot());
  ASSERT_TRUE(empty);
  game.Press(empty->first, empty->second);
  ASSERT_TRUE(WaitUntil([&] { return ActiveWindow(dpy) == game.Handle(); }, 5s));
  EXPECT_TRUE(WaitUntil([&] { return server.SinkInputs() == 1; }, 3s)) << "no stream with the game active again";

  XIconifyWindow(dpy, game.Handle(), DefaultScreen(dpy));
  XSync(dpy, False);
  EXPECT_TRUE(WaitUntil([&] { return server.SinkInputs() == 0; }, vcl::SoundReleaseSilence + 2s))
      << "the minimized game kept its stream";
}
