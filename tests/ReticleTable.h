// The green pixels of the reticle cursor, as the game's design gives them: a two-pixel square
// frame and a cross whose bars stop one pixel short of it. Rows and columns count from 0.
#pragma once

inline bool ReticleIsGreen(int row, int col) {
  const auto in = [](int v, int from, int to) { return from <= v && v <= to; };
  const bool frame = ((in(row, 1, 2) || in(row, 29, 30)) && in(col, 1, 30)) ||
                     (in(row, 3, 28) && (in(col, 1, 2) || in(col, 29, 30)));
  const bool cross = (in(row, 4, 27) && in(col, 15, 16)) || (in(row, 15, 16) && in(col, 4, 27));
  return frame || cross;
}
