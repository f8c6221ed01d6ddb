// Sound output through a real SDL audio device (the disk driver): what is played, and what a
// second sound does to the first.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "SoundOutputFile.h"
#include "WaveFile.h"
#include "platform/Sound.h"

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
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "SDL's audio runs on with no device";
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
  const auto out = Played([] {
    PlaySoundA("WAVE_HIT", HInstance, SND_RESOURCE | SND_ASYNC);
    SDL_Delay(150);  // a tenth of a second into the hit sound, the next shot
    PlaySoundA("WAVE_BONUS", HInstance, SND_RESOURCE | SND_ASYNC);
  });
  EXPECT_TRUE(Contains(out, bonus));
  EXPECT_FALSE(Contains(out, hit));
  EXPECT_TRUE(Contains(out, std::vector<std::int16_t>(hit.begin(), hit.begin() + 2048)));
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

TEST(SoundOutput, UnknownNameAndNoDriverPlayNothing) {
  OpenSoundOutput();
  EXPECT_FALSE(PlaySoundA("WAVE_NONE", HInstance, SND_RESOURCE | SND_ASYNC));
  EXPECT_FALSE(PlaySoundA("WAVE_HIT", HInstance, SND_ASYNC)) << "only resources are played";
  CloseSoundOutput();
  EXPECT_FALSE(PlaySoundA("WAVE_HIT", HInstance, SND_RESOURCE | SND_ASYNC)) << "the output is closed";
  // Without a driver the sound is silent and the next one tries again.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  OpenSoundOutput();
  for (int shot = 0; shot < 3; ++shot) PlaySoundA("WAVE_HIT", HInstance, SND_RESOURCE | SND_ASYNC);
  CloseSoundOutput();
  EXPECT_FALSE(SoundOutputHoldsDevice());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  setenv("SDL_AUDIODRIVER", "disk", 1);
}

}  // namespace
