// Writes the game's resources: the two sounds, the reticle cursor and the application icon.
// Usage: make_resources DIRECTORY. The output is the same byte for byte on every run.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<std::uint8_t>;
constexpr double Pi = 3.14159265358979323846;

void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// ---- Sounds: half a second of 16-bit mono PCM at 44.1 kHz, peak exactly 24,767.
constexpr int SampleRate = 44'100;
constexpr int Frames = 22'050;
constexpr int Peak = 24'767;

struct Knot {
  double t, hz;
};

// Pitch that glides smoothly (half-cosine) from one knot to the next.
double Glide(const std::vector<Knot>& knots, double t) {
  if (t <= knots.front().t) return knots.front().hz;
  for (std::size_t i = 1; i < knots.size(); ++i) {
    if (t <= knots[i].t) {
      const double u = (t - knots[i - 1].t) / (knots[i].t - knots[i - 1].t);
      return knots[i - 1].hz + (knots[i].hz - knots[i - 1].hz) * (1 - std::cos(Pi * u)) / 2;
    }
  }
  return knots.back().hz;
}

double Ramp(double t, double from, double to) { return std::clamp((t - from) / (to - from), 0.0, 1.0); }

// A voice with a pitch and a level at every moment; a touch of the octave makes it brighter
// without adding zero crossings.
Bytes Synthesize(const std::function<double(double)>& pitch, const std::function<double(double)>& level,
                 double octave) {
  std::vector<double> signal(Frames);
  double phase = 0;
  double loudest = 0;
  for (int i = 0; i < Frames; ++i) {
    const double t = static_cast<double>(i) / SampleRate;
    signal[i] = level(t) * (std::sin(phase) + octave * std::sin(2 * phase));
    phase = std::fmod(phase + 2 * Pi * pitch(t) / SampleRate, 2 * Pi);
    loudest = std::max(loudest, std::abs(signal[i]));
  }
  Bytes wav;
  PutTag(wav, "RIFF");
  Put32(wav, 36 + Frames * 2);
  PutTag(wav, "WAVE");
  PutTag(wav, "fmt ");
  Put32(wav, 16);
  Put16(wav, 1);               // PCM
  Put16(wav, 1);               // mono
  Put32(wav, SampleRate);
  Put32(wav, SampleRate * 2);  // bytes per second
  Put16(wav, 2);               // block align
  Put16(wav, 16);              // bits per sample
  PutTag(wav, "data");
  Put32(wav, Frames * 2);
  for (double s : signal) {
    const long v = std::lround(s / loudest * Peak);
    Put16(wav, static_cast<unsigned>(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))));
  }
  return wav;
}

// A tone swinging low, high, low and back, loud throughout and fading over the last 0.1 s.
Bytes HitSound() {
  const std::vector<Knot> knots{{0.0, 610}, {0.1, 380}, {0.27, 940}, {0.38, 380}, {0.5, 600}};
  return Synthesize([&](double t) { return Glide(knots, t); },
                    [](double t) { return Ramp(t, 0, 0.004) * (1 - Ramp(t, 0.4, 0.5)); }, 0.3);
}

// Two bright chirps: a quick rise that dies away, then a warble that swells and fades.
Bytes BonusSound() {
  const auto pitch = [](double t) {
    if (t < 0.19) return 1260 * std::pow(3150.0 / 1260.0, std::min(t, 0.12) / 0.12);
    return 2145 + 305 * std::sin(2 * Pi * 15 * (t - 0.2));
  };
  const auto level = [](double t) {
    if (t < 0.19) return Ramp(t, 0, 0.003) * std::pow(1 - Ramp(t, 0, 0.18), 1.5);
    return Ramp(t, 0.2, 0.25) * (1 - Ramp(t, 0.3, 0.5));
  };
  return Synthesize(pitch, level, 0.25);
}

// ---- Cursor and icon: 32 x 32, 16 colours (the standard VGA palette), an AND mask for the
// transparent pixels. A palette index < 0 is transparent.
constexpr int Side = 32;
constexpr std::array<std::uint32_t, 16> Vga{0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                            0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                            0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr int Black = 0, Grey = 8, Red = 9, Green = 10, White = 15, Clear = -1;

using Picture = std::array<std::array<int, Side>, Side>;  // [row][column]

Bytes IconFile(const Picture& picture, bool cursor, int hotX, int hotY) {
  const std::uint32_t xorBytes = Side * Side / 2, andBytes = Side * Side / 8;
  const std::uint32_t imageBytes = 40 + 16 * 4 + xorBytes + andBytes;
  Bytes b;
  Put16(b, 0);
  Put16(b, cursor ? 2 : 1);
  Put16(b, 1);
  b.push_back(Side);
  b.push_back(Side);
  b.push_back(16);  // colours
  b.push_back(0);
  Put16(b, cursor ? hotX : 1);   // planes, or the hotspot's x
  Put16(b, cursor ? hotY : 4);   // bits per pixel, or the hotspot's y
  Put32(b, imageBytes);
  Put32(b, 22);
  Put32(b, 40);  // BITMAPINFOHEADER
  Put32(b, Side);
  Put32(b, Side * 2);  // the colour image and the mask
  Put16(b, 1);
  Put16(b, 4);
  Put32(b, 0);
  Put32(b, xorBytes + andBytes);
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  for (std::uint32_t rgb : Vga) Put32(b, rgb);  // stored as B, G, R, 0
  for (int row = Side - 1; row >= 0; --row) {   // bottom-up
    for (int col = 0; col < Side; col += 2) {
      const auto index = [&](int c) { return picture[row][c] < 0 ? 0 : picture[row][c]; };
      b.push_back(static_cast<std::uint8_t>(index(col) << 4 | index(col + 1)));
    }
  }
  for (int row = Side - 1; row >= 0; --row) {
    for (int col = 0; col < Side; col += 8) {
      std::uint8_t bits = 0;
      for (int k = 0; k < 8; ++k)
        if (picture[row][col + k] < 0) bits |= static_cast<std::uint8_t>(0x80 >> k);
      b.push_back(bits);
    }
  }
  return b;
}

bool In(int v, int from, int to) { return from <= v && v <= to; }

// The reticle: a two-pixel square frame and a cross whose bars stop one pixel short of it.
Picture Reticle() {
  Picture p;
  for (int r = 0; r < Side; ++r) {
    for (int c = 0; c < Side; ++c) {
      const bool frame = (In(r, 1, 2) || In(r, 29, 30)) ? In(c, 1, 30) : In(r, 3, 28) && (In(c, 1, 2) || In(c, 29, 30));
      const bool cross = (In(r, 4, 27) && In(c, 15, 16)) || (In(r, 15, 16) && In(c, 4, 27));
      p[r][c] = frame || cross ? Green : Clear;
    }
  }
  return p;
}

// The icon: a round white face with happy eyes and a small mouth, caught in the corners of
// the green reticle, on a dark tile.
Picture Icon() {
  Picture p;
  for (int r = 0; r < Side; ++r) {
    for (int c = 0; c < Side; ++c) {
      const double dx = c - 15.5, dy = r - 16.5;
      const bool tileCorner = (std::min(r, Side - 1 - r) < 3 && std::min(c, Side - 1 - c) < 3 &&
                               std::hypot(std::min(r, Side - 1 - r) - 3.0, std::min(c, Side - 1 - c) - 3.0) > 3.0);
      p[r][c] = tileCorner ? Clear : Black;
      const double d = std::hypot(dx, dy);
      if (d <= 10.5) p[r][c] = White;
      if (d > 10.5 && d <= 11.5) p[r][c] = Grey;
    }
  }
  // Eyes: two carets; mouth: a small omega; cheeks.
  for (int k = 0; k < 3; ++k) {
    p[14 - k][10 + k] = Black;
    p[14 - k][14 - k] = Black;
    p[14 - k][17 + k] = Black;
    p[14 - k][21 - k] = Black;
  }
  for (int c : {13, 18}) p[19][c] = Black;
  for (int c : {14, 17}) p[20][c] = Black;
  for (int c : {15, 16}) p[19][c] = Black;
  p[16][9] = p[16][22] = Red;
  // Reticle corners: 2 px thick brackets, 6 px long.
  for (int k = 0; k < 6; ++k) {
    for (int t = 0; t < 2; ++t) {
      for (auto [r0, c0, dr, dc] : {std::array{1, 1, 1, 1}, {1, 30, 1, -1}, {30, 1, -1, 1}, {30, 30, -1, -1}}) {
        p[r0 + dr * t][c0 + dc * k] = Green;
        p[r0 + dr * k][c0 + dc * t] = Green;
      }
    }
  }
  return p;
}

bool Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_resources DIRECTORY\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const bool ok = Write(dir / "WAVE_HIT.wav", HitSound()) && Write(dir / "WAVE_BONUS.wav", BonusSound()) &&
                  Write(dir / "CURSOR_TARGET.cur", IconFile(Reticle(), true, 15, 15)) &&
                  Write(dir / "MAINICON.ico", IconFile(Icon(), false, 0, 0));
  if (!ok) {
    std::fprintf(stderr, "make_resources: cannot write to %s\n", argv[1]);
    return 1;
  }
  return 0;
}
