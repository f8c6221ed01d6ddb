// Draws the application icon at the usual theme sizes from the same 32 x 32 art as MAINICON.
// Usage: make_icons MAINICON.ico OUTPUT_DIRECTORY NAME; writes OUTPUT/SIZExSIZE/apps/NAME.png.
// Pixel art is scaled by whole steps of nearest-neighbour sampling, so it stays crisp.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_icons MAINICON.ico OUTPUT_DIRECTORY NAME\n");
    return 2;
  }
  SDL_Surface* loaded = IMG_Load(argv[1]);
  SDL_Surface* art = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  SDL_FreeSurface(loaded);
  if (art == nullptr) {
    std::fprintf(stderr, "make_icons: cannot read %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  SDL_SetSurfaceBlendMode(art, SDL_BLENDMODE_NONE);
  int status = 0;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_BlitScaled(art, nullptr, icon, nullptr);
    const auto dir = std::filesystem::path(argv[2]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::filesystem::create_directories(dir);
    if (IMG_SavePNG(icon, (dir / (std::string(argv[3]) + ".png")).c_str()) != 0) status = 1;
    SDL_FreeSurface(icon);
  }
  SDL_FreeSurface(art);
  return status;
}
