// Test entry for the sound output: SDL's disk audio driver writes what the device plays to a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SoundOutputFile.h"

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", SoundOutputFile().c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
