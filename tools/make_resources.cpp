// Writes the game's resources: the two sounds, the reticle cursor and the application icon.
// Usage: make_resources DIRECTORY [PAGE_DIRECTORY]; with the second, also the browser version's
// icons. The output is the same byte for byte on every run.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "platform/Tones.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// ---- Sounds: the game's tones (shared with the page, which computes them) as WAV files.
Bytes Wave(const std::vector<std::int16_t>& samples) {
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  Bytes wav;
  PutTag(wav, "RIFF");
  Put32(wav, 36 + bytes);
  PutTag(wav, "WAVE");
  PutTag(wav, "fmt ");
  Put32(wav, 16);
  Put16(wav, 1);  // PCM
  Put16(wav, 1);  // mono
  Put32(wav, vcl::ToneSampleRate);
  Put32(wav, vcl::ToneSampleRate * 2);  // bytes per second
  Put16(wav, 2);                        // block align
  Put16(wav, 16);                       // bits per sample
  PutTag(wav, "data");
  Put32(wav, bytes);
  for (const std::int16_t v : samples) Put16(wav, static_cast<std::uint16_t>(v));
  return wav;
}

// ---- Cursor and icon: 32 x 32, 16 colours (the standard VGA palette), an AND mask for the
// transparent pixels. A palette index < 0 is transparent.
constexpr int Side = 32;
constexpr std::array<std::uint32_t, 16> Vga{0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                            0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                            0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr int Black = 0, Grey = 8, Red = 9, Green = 10, White = 15, Clear = -1;

using Picture = std::array<std::array<int, Side>, Side>;  // [row][column]

// One image of an icon or cursor file: its side, its directory fields and its bytes.
struct Entry {
  int side;
  int colours;  // 0: more than 256
  int bitCount;
  Bytes data;
};

// The designed image: BITMAPINFOHEADER, the palette, 4-bit pixels and the AND mask, bottom-up.
Entry Bitmap16(const Picture& picture) {
  const std::uint32_t xorBytes = Side * Side / 2, andBytes = Side * Side / 8;
  Bytes b;
  Put32(b, 40);  // BITMAPINFOHEADER
  Put32(b, Side);
  Put32(b, Side * 2);  // the colour image and the mask
  Put16(b, 1);
  Put16(b, 4);
  Put32(b, 0);
  Put32(b, xorBytes + andBytes);
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  for (std::uint32_t rgb : Vga) Put32(b, rgb);  // stored as B, G, R, 0
  for (int row = Side - 1; row >= 0; --row) {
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
  return {Side, 16, 4, b};
}

// An icon (or, with a hotspot, a cursor) file: the directory, then the images in its order.
Bytes IconFile(const std::vector<Entry>& entries, bool cursor = false, int hotX = 0, int hotY = 0) {
  Bytes b;
  Put16(b, 0);
  Put16(b, cursor ? 2 : 1);
  Put16(b, static_cast<unsigned>(entries.size()));
  auto offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
  for (const Entry& e : entries) {
    b.push_back(static_cast<std::uint8_t>(e.side & 0xFF));  // 256 is written 0
    b.push_back(static_cast<std::uint8_t>(e.side & 0xFF));
    b.push_back(static_cast<std::uint8_t>(e.colours));
    b.push_back(0);
    Put16(b, cursor ? static_cast<unsigned>(hotX) : 1);  // planes, or the hotspot's x
    Put16(b, cursor ? static_cast<unsigned>(hotY) : static_cast<unsigned>(e.bitCount));  // or its y
    Put32(b, static_cast<std::uint32_t>(e.data.size()));
    Put32(b, offset);
    offset += static_cast<std::uint32_t>(e.data.size());
  }
  for (const Entry& e : entries) b.insert(b.end(), e.data.begin(), e.data.end());
  return b;
}

// ---- The icon at the sizes Windows asks for: the art resampled by exact area coverage, in
// whole numbers so every run writes the same bytes. Enlarged eight times each art pixel is a crisp
// square; made smaller the edges are blended. Straight (not premultiplied) alpha, top row first.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};
using Image = std::vector<Rgba>;

Image Resample(const Picture& picture, int size) {
  // Units in which an art pixel is `size` long and an image pixel `Side` long.
  const auto overlap = [&](int out, int in) {
    return std::max(0, std::min((out + 1) * Side, (in + 1) * size) - std::max(out * Side, in * size));
  };
  Image image(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      std::uint64_t r = 0, g = 0, b = 0, covered = 0;
      for (int row = y * Side / size; row <= ((y + 1) * Side - 1) / size; ++row) {
        for (int col = x * Side / size; col <= ((x + 1) * Side - 1) / size; ++col) {
          const int index = picture[row][col];
          if (index < 0) continue;
          const auto w = static_cast<std::uint64_t>(overlap(y, row)) * static_cast<std::uint64_t>(overlap(x, col));
          r += w * (Vga[index] >> 16 & 0xFF);
          g += w * (Vga[index] >> 8 & 0xFF);
          b += w * (Vga[index] & 0xFF);
          covered += w;
        }
      }
      if (covered == 0) continue;
      const auto mean = [&](std::uint64_t sum) { return static_cast<std::uint8_t>((sum + covered / 2) / covered); };
      constexpr std::uint64_t whole = std::uint64_t{Side} * Side;
      image[static_cast<std::size_t>(y) * size + x] = {mean(r), mean(g), mean(b),
                                                        static_cast<std::uint8_t>((covered * 255 + whole / 2) / whole)};
    }
  }
  return image;
}

// A 32-bit image: BITMAPINFOHEADER, B, G, R, A pixels and the AND mask (set where fully
// transparent, for the rare reader that ignores alpha), bottom-up.
Entry Bitmap32(const Image& image, int size) {
  const int maskRow = (size + 31) / 32 * 4;
  Bytes b;
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(size));
  Put32(b, static_cast<std::uint32_t>(size * 2));
  Put16(b, 1);
  Put16(b, 32);
  Put32(b, 0);
  Put32(b, static_cast<std::uint32_t>(size * size * 4 + size * maskRow));
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  for (int row = size - 1; row >= 0; --row) {
    for (int col = 0; col < size; ++col) {
      const Rgba& p = image[static_cast<std::size_t>(row) * size + col];
      b.insert(b.end(), {p.b, p.g, p.r, p.a});
    }
  }
  for (int row = size - 1; row >= 0; --row) {
    Bytes bits(static_cast<std::size_t>(maskRow), 0);
    for (int col = 0; col < size; ++col)
      if (image[static_cast<std::size_t>(row) * size + col].a == 0)
        bits[static_cast<std::size_t>(col / 8)] |= static_cast<std::uint8_t>(0x80 >> (col % 8));
    b.insert(b.end(), bits.begin(), bits.end());
  }
  return {size, 0, 32, b};
}

void PutBig32(Bytes& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(Bytes& png, const char* tag, const Bytes& data) {
  PutBig32(png, static_cast<std::uint32_t>(data.size()));
  Bytes typed(tag, tag + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  PutBig32(png, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// The 256 x 256 image as a PNG (8-bit RGBA), as Windows stores its large icons. A row equal to
// the one above is filtered "up" (all zeros), any other "sub": the enlarged art packs tightly.
Entry Png(const Image& image, int size) {
  Bytes raw;
  for (int row = 0; row < size; ++row) {
    const Rgba* line = &image[static_cast<std::size_t>(row) * size];
    const bool same = row > 0 && std::equal(line, line + size, line - size);
    raw.push_back(same ? 2 : 1);
    for (int col = 0; col < size; ++col) {
      const Rgba left = col > 0 ? line[col - 1] : Rgba{};
      const Rgba above = row > 0 ? line[col - size] : Rgba{};
      const Rgba& by = same ? above : left;
      raw.insert(raw.end(), {static_cast<std::uint8_t>(line[col].r - by.r), static_cast<std::uint8_t>(line[col].g - by.g),
                             static_cast<std::uint8_t>(line[col].b - by.b), static_cast<std::uint8_t>(line[col].a - by.a)});
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
    std::fprintf(stderr, "make_resources: cannot compress the 256 x 256 icon\n");
    std::exit(1);
  }
  packed.resize(packedSize);
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBig32(header, static_cast<std::uint32_t>(size));
  PutBig32(header, static_cast<std::uint32_t>(size));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});
  return {size, 0, 32, png};
}

// The application icon: the designed 32 x 32 image first (readers that take the first image get
// it), then 16, 24 and 48 in 32 bits and 256 as a PNG, for each place Windows shows an icon.
Bytes AppIcon(const Picture& art) {
  std::vector<Entry> entries{Bitmap16(art)};
  for (int size : {16, 24, 48}) entries.push_back(Bitmap32(Resample(art, size), size));
  entries.push_back(Png(Resample(art, 256), 256));
  return IconFile(entries);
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
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_resources DIRECTORY [PAGE_DIRECTORY]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const bool ok = Write(dir / "WAVE_HIT.wav", Wave(vcl::HitTone())) && Write(dir / "WAVE_BONUS.wav", Wave(vcl::BonusTone())) &&
                  Write(dir / "CURSOR_TARGET.cur", IconFile({Bitmap16(Reticle())}, true, 15, 15)) &&
                  Write(dir / "MAINICON.ico", AppIcon(Icon()));
  if (!ok) {
    std::fprintf(stderr, "make_resources: cannot write to %s\n", argv[1]);
    return 1;
  }
  // The browser version's icons: its favicon at the two sizes a tab or a bookmark shows (the
  // designed 32 x 32 and the art made 16 px), and for an installed page the art enlarged six and
  // sixteen times.
  if (argc == 3) {
    const std::filesystem::path page = argv[2];
    std::filesystem::create_directories(page);
    if (!Write(page / "favicon.ico", IconFile({Bitmap16(Icon()), Bitmap32(Resample(Icon(), 16), 16)}))) {
      std::fprintf(stderr, "make_resources: cannot write to %s\n", argv[2]);
      return 1;
    }
    for (const int size : {192, 512}) {
      if (!Write(page / ("icon-" + std::to_string(size) + ".png"), Png(Resample(Icon(), size), size).data)) {
        std::fprintf(stderr, "make_resources: cannot write to %s\n", argv[2]);
        return 1;
      }
    }
  }
  return 0;
}
