// Reading WAVE files from their bytes, as the browser build plays its sounds.
#include <gtest/gtest.h>

#include <string>

#include "WaveFile.h"
#include "platform/WaveFile.h"

using namespace vcl;

namespace {
// Builds small RIFF WAVE files in memory and checks what ReadWave makes of them, next to the two
// sound files read from RESOURCE_DIR. Put16 and Put32 append numbers low byte first, Format uses
// them for the body of a "fmt " chunk, Chunk adds a tag and a size, and Riff puts the file header
// before the finished chunks. The refused files each come from the same helpers with some part
// left out or made wrong.
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The size is written as declared, not taken from the body, so a test can make the two disagree.
// Padding follows the real body: three bytes get one zero after them, which the declared size of 3
// does not count.
void Chunk(Bytes& b, const char* tag, const Bytes& body, std::uint32_t declared) {
  b.insert(b.end(), tag, tag + 4);
  Put32(b, declared);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2) b.push_back(0);
}
Bytes Format(std::uint16_t code, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  Bytes f;
  Put16(f, code);
  Put16(f, channels);
  Put32(f, rate);
  // Bytes per second, then bytes per frame: 2 channels of 8 bits at 22050 give 44100 and 2.
  Put32(f, rate * channels * bits / 8);
  Put16(f, static_cast<std::uint16_t>(channels * bits / 8));
  Put16(f, bits);
  return f;
}
// A RIFF WAVE file of the chunks given; sizes as declared unless stated.
Bytes Riff(const Bytes& chunks) {
  Bytes b{'R', 'I', 'F', 'F'};
  // The size counts the "WAVE" tag but not the eight bytes before it.
  Put32(b, static_cast<std::uint32_t>(chunks.size() + 4));
  b.insert(b.end(), {'W', 'A', 'V', 'E'});
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}
}  // namespace

TEST(WaveFile, ReadsTheGameSounds) {
  for (const char* name : {"WAVE_HIT.wav", "WAVE_BONUS.wav"}) {
    SCOPED_TRACE(name);
    const Bytes file = ReadFile(std::string(RESOURCE_DIR) + "/" + name);
    const auto wave = ReadWave(file);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->Channels, 1);
    EXPECT_EQ(wave->SampleRate, 44100);
    EXPECT_EQ(wave->BitsPerSample, 16);
    // Samples points into the file's own bytes, so the file must outlive the result. 44 is 12
    // bytes of header, 24 of format chunk and 8 of data chunk header.
    EXPECT_EQ(wave->Samples.data(), file.data() + 44);
    EXPECT_EQ(wave->Samples.size(), file.size() - 44);
  }
}

TEST(WaveFile, SkipsOtherChunksAndTheirPadding) {
  Bytes chunks;
  Chunk(chunks, "LIST", {'a', 'b', 'c'}, 3);  // odd: one pad byte follows
  Chunk(chunks, "fmt ", Format(1, 2, 22050, 8), 16);
  Chunk(chunks, "data", {1, 2, 3, 4, 5}, 5);  // two whole stereo frames and a stray byte
  const Bytes file = Riff(chunks);
  const auto wave = ReadWave(file);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->Channels, 2);
  EXPECT_EQ(wave->SampleRate, 22050);
  EXPECT_EQ(wave->BitsPerSample, 8);
  EXPECT_EQ(Bytes(wave->Samples.begin(), wave->Samples.end()), (Bytes{1, 2, 3, 4}));
}

TEST(WaveFile, RefusesWhatItCannotPlay) {
  const Bytes samples{0, 0, 0, 0};
  struct Case {
    const char* what;
    Bytes file;
  };
  const auto withFormat = [&](const Bytes& format) {
    Bytes chunks;
    Chunk(chunks, "fmt ", format, static_cast<std::uint32_t>(format.size()));
    Chunk(chunks, "data", samples, 4);
    return Riff(chunks);
  };
  Bytes overlong;
  Chunk(overlong, "fmt ", Format(1, 1, 44100, 16), 16);
  // Declares 4000 bytes where only 4 follow.
  Chunk(overlong, "data", samples, 4000);
  Bytes noData;
  Chunk(noData, "fmt ", Format(1, 1, 44100, 16), 16);
  Bytes noFormat;
  Chunk(noFormat, "data", samples, 4);
  const Case cases[] = {
      {"empty", {}},
      {"not RIFF", Bytes(64, 'x')},
      {"compressed", withFormat(Format(2, 1, 44100, 16))},
      {"24-bit", withFormat(Format(1, 1, 44100, 24))},
      {"no channels", withFormat(Format(1, 0, 44100, 16))},
      {"six channels", withFormat(Format(1, 6, 44100, 16))},
      {"rate 0", withFormat(Format(1, 1, 0, 16))},
      {"short format chunk", withFormat(Bytes(8, 0))},
      {"chunk past the end", Riff(overlong)},
      {"no data chunk", Riff(noData)},
      {"no format chunk", Riff(noFormat)},
  };
  for (const Case& c : cases) EXPECT_FALSE(ReadWave(c.file)) << c.what;
}
