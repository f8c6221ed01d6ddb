// Writes the application icon at the usual theme sizes from MAINICON.
// Usage: make_icons MAINICON.ico OUTPUT_DIRECTORY NAME; writes OUTPUT/SIZExSIZE/apps/NAME.png.
// The sizes the file holds (16, 24, 32, 48, 256) are taken as they are, so the desktop shows
// what Windows shows; 64 and 128 are the 256 x 256 image reduced by whole steps of
// nearest-neighbour sampling, which keeps the art's pixels crisp.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/CursorFile.h"

namespace {
// The image of the icon file that is `side` pixels wide, in ARGB; null when there is none.
// Bitmaps are read here: SDL_image would take a 32-bit one's alpha from the mask alone.
SDL_Surface* IconImage(const std::vector<std::uint8_t>& file, int side) {
  if (const auto bitmap = vcl::IconBitmap(file, side)) {
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; image && y < side; ++y)
      std::copy_n(&bitmap->Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(side)], side,
                  static_cast<Uint32*>(image->pixels) + y * image->pitch / 4);
    if (image) SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_NONE);
    return image;
  }
  const auto bytes = vcl::IconImageFile(file, side);
  if (bytes.empty()) return nullptr;
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  SDL_Surface* argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  SDL_FreeSurface(loaded);
  if (argb) SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);
  return argb;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_icons MAINICON.ico OUTPUT_DIRECTORY NAME\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  SDL_Surface* largest = IconImage(file, 256);
  if (largest == nullptr) {
    std::fprintf(stderr, "make_icons: no 256 x 256 image in %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  int status = 0;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    SDL_Surface* icon = IconImage(file, size);
    if (icon == nullptr) {
      icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_BlitScaled(largest, nullptr, icon, nullptr);
    }
    const auto dir = std::filesystem::path(argv[2]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::filesystem::create_directories(dir);
    if (IMG_SavePNG(icon, (dir / (std::string(argv[3]) + ".png")).c_str()) != 0) status = 1;
    SDL_FreeSurface(icon);
  }
  SDL_FreeSurface(largest);
  return status;
}
