// Sound output through a real SDL audio device (the disk driver): what is played, and what a
// second sound does to the first.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "SoundOutputFile.h"
#include "WaveFile.h"
#include "platform/Sound.h"
#include "platform/SoundThread.h"

using namespace vcl;

namespace {
using namespace std::chrono_literals;

std::vector<std::int16_t> ResourceSamples(const char* name) {
  const auto wave = FindResource(HInstance, name);
  return Samples(Bytes(wave.begin(), wave.end()));
}

template <class Ready>
bool WaitUntil(Ready ready, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    SDL_Delay(5);
  }
  return true;
}

// Plays, waits until the output has let its device go again (the sounds have ended and the
// silence after them has passed; the disk driver's file is complete then) and returns
// everything the device wrote.
template <class Script>
std::vector<std::int16_t> Played(Script script) {
  std::filesystem::remove(SoundOutputFile());
  OpenSoundOutput();
  script();
  EXPECT_TRUE(WaitUntil([] { return SoundOutputHoldsDevice(); }, 5s)) << "no device was opened";
  EXPECT_TRUE(WaitUntil([] { return !SoundOutputHoldsDevice(); }, 5s + SoundReleaseSilence))
      << "the device was kept after the sounds ended";
  EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr) << "SDL's audio runs on with no device";
  CloseSoundOutput();
  const Bytes raw = ReadFile(SoundOutputFile());
  std::filesystem::remove(SoundOutputFile());
  return Samples(raw, 0);
}

bool Contains(const std::vector<std::int16_t>& haystack, const std::vector<std::int16_t>& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

TEST(SoundOutput, PlaysTheResourceSamples) {
  const auto hit = ResourceSamples("WAVE_HIT");
  const auto out = Played([] {
    EXPECT_TRUE(PlaySoundA("WAVE_HIT", HInstance, SND_RESOURCE | SND_ASYNC));
  });
  EXPECT_TRUE(Contains(out, hit));
}

TEST(SoundOutput, SecondSoundCutsOffTheFirst) {
  const auto hit = ResourceSamples("WAVE_HIT");
  const auto bonus = ResourceSamples("WAVE_BONUS");
  const std::vector<std::int16_t> start(hit.begin(), hit.begin() + 2048);
  const auto out = Played([&] {
    PlaySoundA("WAVE_HIT", HInstance, SND_RESOURCE | SND_ASYNC);
    // The next shot once the device has played the start of the hit sound (a twentieth of its half
    // second), whenever that is on a busy machine.
    EXPECT_TRUE(WaitUntil([&] { return Contains(Samples(ReadFile(SoundOutputFile()), 0), start); }, 5s))
        << "the hit sound never began";
    PlaySoundA("WAVE_BONUS", HInstance, SND_RESOURCE | SND_ASYNC);
  });
  EXPECT_TRUE(Contains(out, bonus));
  EXPECT_FALSE(Contains(out, hit));
  EXPECT_TRUE(Contains(out, start));
}

TEST(SoundOutput, NoStopLeavesAPlayingSoundAlone) {
  const auto out = Played([] {
    PlaySoundA("WAVE_HIT", HInstance, SND_RESOURCE | SND_ASYNC);
    EXPECT_FALSE(PlaySoundA("WAVE_BONUS", HInstance, SND_RESOURCE | SND_ASYNC | SND_NOSTOP));
  });
  EXPECT_TRUE(Contains(out, ResourceSamples("WAVE_HIT")));
}

// A sound after the device was let go opens a new one; the disk driver starts its file anew.
TEST(SoundOutput, ASoundAfterTheSilenceOpensTheDeviceAgain) {
  const auto bonus = ResourceSamples("WAVE_BONUS");
  Played([] { PlaySoundA("WAVE_HIT", HInstance, SND_RESOURCE | SND_ASYNC); });
  const auto out = Played([] { EXPECT_TRUE(PlaySoundA("WAVE_BONUS", HInstance, SND_RESOURCE | SND_ASYNC)); });
  EXPECT_TRUE(Contains(out, bonus));
}

TEST(SoundOutput, UnknownNameAndAClosedOutputPlayNothing) {
  OpenSoundOutput();
  EXPECT_FALSE(PlaySoundA("WAVE_NONE", HInstance, SND_RESOURCE | SND_ASYNC));
  EXPECT_FALSE(PlaySoundA("WAVE_HIT", HInstance, SND_ASYNC)) << "only resources are played";
  CloseSoundOutput();
  EXPECT_FALSE(PlaySoundA("WAVE_HIT", HInstance, SND_RESOURCE | SND_ASYNC)) << "the output is closed";
}

// The game's own SDL device, its opens counted.
class CountedDevice final : public TSoundDevice {
public:
  CountedDevice(std::atomic<int>& tries, std::atomic<int>& opened) : FTries(tries), FOpened(opened) {
    FDevice->OnLost = [this] { OnLost(); };
  }
  bool Open() override {
    FDevice->AppName = AppName;
    const bool open = FDevice->Open();
    ++FTries;
    if (open) ++FOpened;
    return open;
  }
  void Close() override { FDevice->Close(); }
  void Start(std::span<const std::uint8_t> wave) override { FDevice->Start(wave); }
  bool Playing() override { return FDevice->Playing(); }
  bool Lost() override { return FDevice->Lost(); }

private:
  std::unique_ptr<TSoundDevice> FDevice = MakeSoundDevice();
  std::atomic<int>& FTries;
  std::atomic<int>& FOpened;
};

// Without a driver a shot is silent, SDL's audio is left as it was, and the next shot tries again.
TEST(SoundOutput, WithoutADriverEachShotTriesAgainAndPlaysNothing) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::atomic<int> tries = 0, opened = 0;
  TSoundThread thread([&] { return std::make_unique<CountedDevice>(tries, opened); });
  thread.Start();
  const auto wave = FindResource(HInstance, "WAVE_HIT");
  for (int shot = 1; shot <= 3; ++shot) {
    SCOPED_TRACE(shot);
    thread.Play(wave, false);
    EXPECT_TRUE(WaitUntil([&] { return tries.load() >= shot; }, 5s)) << "the shot did not try the device";
    EXPECT_FALSE(thread.HoldsDevice());
    EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr);
  }
  thread.Stop();
  EXPECT_EQ(opened.load(), 0);
  setenv("SDL_AUDIODRIVER", "disk", 1);
}

// A device that notes what the sound thread does with it, and can be lost as a server's stream is.
struct DeviceLog {
  std::mutex mutex;
  std::vector<std::string> calls;
  bool lost = false;
  bool lostOnOpen = false;  // a device that fails every time it is opened
  bool absent = false;      // no device to open: Open fails
  TSoundDevice* device = nullptr;
  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex);
    return calls;
  }
  // The open device is lost, and says so.
  void Lose() {
    {
      std::lock_guard lock(mutex);
      lost = true;
    }
    device->OnLost();
  }
};

class LoggingDevice final : public TSoundDevice {
public:
  explicit LoggingDevice(DeviceLog& log) : FLog(log) { FLog.device = this; }
  bool Open() override {
    bool lostNow = false;
    {
      std::lock_guard lock(FLog.mutex);
      if (FLog.absent) {
        FLog.calls.push_back("no device");
        return false;
      }
      lostNow = FLog.lost = FLog.lostOnOpen;
    }
    Note("open " + AppName);
    if (lostNow) OnLost();
    return true;
  }
  void Close() override { Note("close"); }
  void Start(std::span<const std::uint8_t> wave) override { Note("start " + std::to_string(wave.size())); }
  bool Playing() override { return false; }
  bool Lost() override {
    std::lock_guard lock(FLog.mutex);
    return FLog.lost;
  }

private:
  void Note(const std::string& call) {
    std::lock_guard lock(FLog.mutex);
    FLog.calls.push_back(call);
  }
  DeviceLog& FLog;
};

using Calls = std::vector<std::string>;

// Held, the device opens with no sound and stays past the silence; let go, it goes
// SoundReleaseSilence later, not sooner.
TEST(SoundThread, HeldTheDeviceStaysOpenAndGoesAfterTheSilenceOnceLetGo) {
  DeviceLog log;
  TSoundThread thread([&] { return std::make_unique<LoggingDevice>(log); });
  thread.Name("game");
  thread.Hold(true);
  thread.Start();
  ASSERT_TRUE(WaitUntil([&] { return thread.HoldsDevice(); }, 2s));
  EXPECT_FALSE(WaitUntil([&] { return !thread.HoldsDevice(); }, SoundReleaseSilence + 500ms));
  const auto letGo = std::chrono::steady_clock::now();
  thread.Hold(false);
  ASSERT_TRUE(WaitUntil([&] { return !thread.HoldsDevice(); }, SoundReleaseSilence + 2s));
  EXPECT_GE(std::chrono::steady_clock::now() - letGo, SoundReleaseSilence);
  EXPECT_EQ(log.Calls(), (Calls{"open game", "close"}));
  // A sound now opens it again, as without the hold.
  const std::uint8_t wave[4410] = {};
  thread.Play(wave, false);
  EXPECT_TRUE(WaitUntil([&] { return thread.HoldsDevice(); }, 2s));
  thread.Stop();
  EXPECT_EQ(log.Calls(), (Calls{"open game", "close", "open game", "start 4410", "close"}));
}

// A device lost while a sound plays (its server went, the default output changed) is replaced at
// once and the sound starts again; one lost while held and silent is replaced too; one lost after
// its sound, unheld, is just let go.
TEST(SoundThread, ALostDeviceIsReplacedAtOnceAndItsSoundStartedAgain) {
  struct Case {
    bool held, playing;
    Calls after;
  };
  const Case cases[] = {
      {false, true, {"open ", "start 88200", "close", "open ", "start 88200"}},
      {true, true, {"open ", "start 88200", "close", "open ", "start 88200"}},
      {true, false, {"open ", "close", "open "}},
  };
  const std::uint8_t wave[88'200] = {};  // a second
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "held " << c.held << ", playing " << c.playing);
    DeviceLog log;
    TSoundThread thread([&] { return std::make_unique<LoggingDevice>(log); });
    thread.Hold(c.held);
    thread.Start();
    if (c.playing) thread.Play(wave, false);
    ASSERT_TRUE(WaitUntil([&] { return log.Calls().size() == (c.playing ? 2u : 1u); }, 2s));
    log.Lose();
    EXPECT_TRUE(WaitUntil([&] { return log.Calls().size() >= c.after.size(); }, 2s));
    EXPECT_EQ(log.Calls(), c.after);
    thread.Stop();
  }
}

// A device lost every time it opens is opened again at once the first time, then only after a
// pause: never in a loop that keeps a core busy.
TEST(SoundThread, ADeviceLostEveryTimeItOpensIsTriedAgainAfterAPause) {
  DeviceLog log;
  log.lostOnOpen = true;
  TSoundThread thread([&] { return std::make_unique<LoggingDevice>(log); });
  thread.Hold(true);
  const auto start = std::chrono::steady_clock::now();
  thread.Start();
  const auto opens = [&] {
    const auto calls = log.Calls();
    return std::count(calls.begin(), calls.end(), "open ");
  };
  ASSERT_TRUE(WaitUntil([&] { return opens() >= 3; }, 5s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, TSoundThread::ReopenPause);
  thread.Stop();
}

// Held, the device is let go once the player has left the pointer alone for the idle time (then
// SoundReleaseSilence later, as when the player leaves) and held again at the next motion; a
// player who keeps moving keeps it.
TEST(SoundThread, AHeldDeviceIsLetGoWhenThePlayerIsIdleAndHeldAgainAtTheNextMotion) {
  DeviceLog log;
  constexpr auto idle = 400ms;
  TSoundThread thread([&] { return std::make_unique<LoggingDevice>(log); }, idle);
  thread.Hold(true);
  thread.Start();
  ASSERT_TRUE(WaitUntil([&] { return thread.HoldsDevice(); }, 2s));
  const auto moving = std::chrono::steady_clock::now();
  auto still = moving;  // the last motion
  while (std::chrono::steady_clock::now() - moving < idle + SoundReleaseSilence + 300ms) {
    still = std::chrono::steady_clock::now();
    thread.Input();
    std::this_thread::sleep_for(50ms);
    // (Unless this thread was held up past the idle time and the silence, as a loaded machine may.)
    ASSERT_TRUE(thread.HoldsDevice() || std::chrono::steady_clock::now() - still >= idle + SoundReleaseSilence)
        << "let go while the player moves";
  }
  ASSERT_TRUE(WaitUntil([&] { return !thread.HoldsDevice(); }, idle + SoundReleaseSilence + 2s));
  EXPECT_GE(std::chrono::steady_clock::now() - still, idle + SoundReleaseSilence);
  const auto motion = std::chrono::steady_clock::now();
  thread.Input();
  ASSERT_TRUE(WaitUntil([&] { return thread.HoldsDevice(); }, 2s));
  EXPECT_LT(std::chrono::steady_clock::now() - motion, 500ms);
  thread.Stop();
  EXPECT_EQ(log.Calls(), (Calls{"open ", "close", "open ", "close"}));
}

// A device lost again within the pause after its replacement, as its sound plays: the sound is
// heard on the device opened when the pause ends, not dropped.
TEST(SoundThread, ASoundCutShortInsideTheRetryPauseIsHeardOnTheNextDevice) {
  DeviceLog log;
  TSoundThread thread([&] { return std::make_unique<LoggingDevice>(log); });
  thread.Start();
  const std::uint8_t wave[88'200 * 3] = {};  // three seconds
  thread.Play(wave, false);
  ASSERT_TRUE(WaitUntil([&] { return log.Calls().size() == 2u; }, 2s));
  log.Lose();
  ASSERT_TRUE(WaitUntil([&] { return log.Calls().size() == 5u; }, 2s));  // replaced at once
  const auto second = std::chrono::steady_clock::now();
  log.Lose();
  ASSERT_TRUE(WaitUntil([&] { return log.Calls().size() == 8u; }, 3s));
  EXPECT_GE(std::chrono::steady_clock::now() - second, TSoundThread::ReopenPause - 100ms);
  EXPECT_EQ(log.Calls(), (Calls{"open ", "start 264600", "close", "open ", "start 264600", "close", "open ",
                                "start 264600"}));
  thread.Stop();
}

// A held output that found no device opens one as soon as one is added (or made the default).
TEST(SoundThread, AHeldOutputWithNoDeviceOpensOneWhenItIsAdded) {
  DeviceLog log;
  log.absent = true;
  TSoundThread thread([&] { return std::make_unique<LoggingDevice>(log); });
  thread.Hold(true);
  thread.Start();
  ASSERT_TRUE(WaitUntil([&] { return log.Calls() == Calls{"no device"}; }, 2s));
  {
    std::lock_guard lock(log.mutex);
    log.absent = false;
  }
  log.device->OnDeviceAdded();
  EXPECT_TRUE(WaitUntil([&] { return thread.HoldsDevice(); }, 2s));
  thread.Stop();
  EXPECT_EQ(log.Calls(), (Calls{"no device", "open ", "close"}));
}

}  // namespace
