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

namespace {
std::vector<std::int16_t> ResourceSamples(const char* name) {
  const auto wave = FindResource(HInstance, name);
  return Samples(Bytes(wave.begin(), wave.end()));
}

// Plays, lets the device run for the given time, and returns everything it wrote.
template <class Script>
std::vector<std::int16_t> Played(Script script) {
  std::filesystem::remove(SoundOutputFile());
  OpenSoundOutput();
  script();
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
    SDL_Delay(700);
  });
  EXPECT_TRUE(Contains(out, hit));
}

TEST(SoundOutput, SecondSoundCutsOffTheFirst) {
  const auto hit = ResourceSamples("WAVE_HIT");
  const auto bonus = ResourceSamples("WAVE_BONUS");
  const auto out = Played([] {
    PlaySoundA("WAVE_HIT", HInstance, SND_RESOURCE | SND_ASYNC);
    SDL_Delay(150);
    const Uint32 start = SDL_GetTicks();
    PlaySoundA("WAVE_BONUS", HInstance, SND_RESOURCE | SND_ASYNC);
    EXPECT_LT(SDL_GetTicks() - start, 20u) << "PlaySoundA must return at once";
    SDL_Delay(700);
  });
  EXPECT_TRUE(Contains(out, bonus));
  EXPECT_FALSE(Contains(out, hit));
  EXPECT_TRUE(Contains(out, std::vector<std::int16_t>(hit.begin(), hit.begin() + 2048)));
}

TEST(SoundOutput, NoStopLeavesAPlayingSoundAlone) {
  const auto out = Played([] {
    PlaySoundA("WAVE_HIT", HInstance, SND_RESOURCE | SND_ASYNC);
    EXPECT_FALSE(PlaySoundA("WAVE_BONUS", HInstance, SND_RESOURCE | SND_ASYNC | SND_NOSTOP));
    SDL_Delay(700);
  });
  EXPECT_TRUE(Contains(out, ResourceSamples("WAVE_HIT")));
}

TEST(SoundOutput, UnknownNameAndNoDevicePlayNothing) {
  Played([] { EXPECT_FALSE(PlaySoundA("WAVE_NONE", HInstance, SND_RESOURCE | SND_ASYNC)); });
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  OpenSoundOutput();
  EXPECT_FALSE(PlaySoundA("WAVE_HIT", HInstance, SND_RESOURCE | SND_ASYNC));
  CloseSoundOutput();
  setenv("SDL_AUDIODRIVER", "disk", 1);
}
}  // namespace
