// Sounds converted to an audio engine's mix format: exact where nothing needs changing, the same
// tone at another rate, the channels where Windows expects them, and every sample type.
#include <gtest/gtest.h>

#include <utility>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/MixFormat.h"

using namespace vcl;

namespace {
// A 16-bit sound of 44.1 kHz: a 1 kHz sine at half scale, `channels` copies of it a frame.
struct TestSound {
  explicit TestSound(int channels, int frames = 4410) : bytes(static_cast<std::size_t>(frames * channels * 2)) {
    for (int i = 0; i < frames; ++i) {
      const auto v = static_cast<std::int16_t>(std::lround(16384 * std::sin(2 * std::numbers::pi * 1000 * i / 44100.0)));
      for (int c = 0; c < channels; ++c) std::memcpy(&bytes[static_cast<std::size_t>((i * channels + c) * 2)], &v, 2);
    }
    wave = {channels, 44'100, 16, bytes};
  }
  std::vector<std::uint8_t> bytes;
  TWaveData wave;
};

float FloatAt(const std::vector<std::uint8_t>& out, std::size_t index) {
  float v = 0;
  std::memcpy(&v, &out[index * 4], 4);
  return v;
}

TEST(MixForEngine, WritesTheSameSamplesWhereRateAndTypeAgree) {
  const TestSound sound(1);
  EXPECT_EQ(MixForEngine(sound.wave, {44'100, 1, 16, 16, false}), sound.bytes);
  const auto floats = MixForEngine(sound.wave, {44'100, 1, 32, 32, true});
  ASSERT_EQ(floats.size(), sound.bytes.size() * 2);
  for (std::size_t i = 0; i < floats.size() / 4; ++i) {
    std::int16_t v = 0;
    std::memcpy(&v, &sound.bytes[i * 2], 2);
    ASSERT_EQ(FloatAt(floats, i), v / 32768.0f) << "sample " << i;
  }
}

// Every integer container: the sample in the high bits, the low bits zero, little-endian.
TEST(MixForEngine, PlacesIntegerSamplesInTheHighBitsOfTheirContainer) {
  const std::uint8_t bytes[] = {0x34, 0x12, 0x00, 0x80};  // 0x1234, then full negative scale
  const TWaveData sound{1, 44'100, 16, bytes};
  struct Case {
    TMixFormat format;
    std::vector<std::uint8_t> expected;
  };
  const Case cases[] = {
      {{44'100, 1, 24, 24, false}, {0x00, 0x34, 0x12, 0x00, 0x00, 0x80}},
      {{44'100, 1, 32, 24, false}, {0x00, 0x00, 0x34, 0x12, 0x00, 0x00, 0x00, 0x80}},
      {{44'100, 1, 32, 32, false}, {0x00, 0x00, 0x34, 0x12, 0x00, 0x00, 0x00, 0x80}},
      {{44'100, 1, 16, 12, false}, {0x30, 0x12, 0x00, 0x80}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MixForEngine(sound, c.format), c.expected) << c.format.ContainerBits << "/" << c.format.ValidBits;
}

TEST(MixForEngine, KeepsTheToneAndLengthAtTheEnginesRate) {
  const TestSound sound(1);
  // A tenth of a second at each rate; at 11,025 Hz that is 1,102.5 frames, and the half frame is
  // kept so that none of the sound is lost.
  for (const auto& [rate, tenth] : {std::pair{48'000, 4'800}, {96'000, 9'600}, {22'050, 2'205}, {11'025, 1'103}}) {
    const auto out = MixForEngine(sound.wave, {rate, 1, 32, 32, true});
    const std::size_t frames = out.size() / 4;
    EXPECT_EQ(frames, static_cast<std::size_t>(tenth)) << rate;
    double error = 0;
    for (std::size_t i = 0; i < frames * 4408 / 4410; ++i)  // short of the end, past which the last sample is held
      error = std::max(error, std::abs(FloatAt(out, i) - 0.5 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / rate)));
    EXPECT_LT(error, 0.01) << "at " << rate;  // a sine at 1 kHz, half scale, within 1 % everywhere
  }
}

TEST(MixForEngine, PutsTheSoundOnTheFrontPairAndLeavesTheOtherChannelsSilent) {
  const TestSound mono(1), stereo(2);
  for (const TWaveData& wave : {mono.wave, stereo.wave}) {
    const auto six = MixForEngine(wave, {44'100, 6, 32, 32, true});
    ASSERT_EQ(six.size(), 4410u * 6 * 4);
    for (std::size_t frame = 0; frame < 4410; ++frame) {
      ASSERT_EQ(FloatAt(six, frame * 6), FloatAt(six, frame * 6 + 1));
      for (std::size_t c = 2; c < 6; ++c) ASSERT_EQ(FloatAt(six, frame * 6 + c), 0.0f) << "channel " << c;
    }
  }
  // A stereo sound with the left channel only, for a mono engine: half of it.
  std::vector<std::uint8_t> leftOnly = {0x00, 0x40, 0x00, 0x00};
  EXPECT_EQ(MixForEngine({2, 44'100, 16, leftOnly}, {44'100, 1, 16, 16, false}), (std::vector<std::uint8_t>{0x00, 0x20}));
}

TEST(MixForEngine, RefusesFormatsItCannotWrite) {
  const TestSound sound(1);
  const TMixFormat refused[] = {
      {44'100, 2, 64, 64, true},   // double
      {44'100, 2, 8, 8, false},    // 8-bit container
      {44'100, 2, 16, 24, false},  // more valid bits than the container
      {44'100, 0, 16, 16, false},  // no channels
      {0, 2, 16, 16, false},       // no rate
  };
  for (const TMixFormat& format : refused) {
    EXPECT_FALSE(CanMix(format));
    EXPECT_TRUE(MixForEngine(sound.wave, format).empty());
  }
  EXPECT_TRUE(MixForEngine({1, 44'100, 16, {}}, {48'000, 2, 32, 32, true}).empty());
}
}  // namespace
