// Checks that several end-to-end suites make of the game, whichever build it is.
#pragma once

#include <gtest/gtest.h>

#include <X11/extensions/Xfixes.h>

#include "../ReticleTable.h"
#include "XSession.h"

// Closes the game as a window manager does; it must end by itself, with status 0.
inline void ExpectCleanExit(Game& game) {
  game.RequestClose();
  const ExitStatus s = game.WaitExit(ExitLimit);
  EXPECT_TRUE(s.exited);
  EXPECT_EQ(s.code, 0) << game.StdErr();
  EXPECT_EQ(s.signal, 0);
}

// With the pointer over the field, the server shows the reticle: 32 x 32 with its hotspot at
// (15, 15) on the cross, green exactly where the design has it and clear everywhere else; on a
// screen at a whole scale factor, each of its pixels that many pixels square, the hotspot the
// top-left one of its square.
inline void ExpectReticleOverTheField(const Game& game, int factor = 1) {
  Display* dpy = SharedServer().Connection();
  const int size = 32 * factor, hot = 15 * factor;
  game.MovePointer(400 * factor, 300 * factor);
  XFixesCursorImage* cursor = nullptr;
  WaitUntil([&] {  // the server shows the window's cursor once the pointer is over it
    if (cursor) XFree(cursor);
    cursor = XFixesGetCursorImage(dpy);
    return cursor && cursor->width == size && cursor->xhot == hot;
  }, std::chrono::seconds(5));
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->width, size);
  EXPECT_EQ(cursor->height, size);
  EXPECT_EQ(cursor->xhot, hot);
  EXPECT_EQ(cursor->yhot, hot);
  int wrong = 0;
  if (cursor->width == size && cursor->height == size) {
    for (int row = 0; row < size; ++row) {
      for (int col = 0; col < size; ++col) {
        const unsigned long argb = cursor->pixels[row * size + col] & 0xFFFFFFFF;
        if (ReticleIsGreen(row / factor, col / factor) ? argb != 0xFF00FF00 : (argb >> 24) != 0) ++wrong;
      }
    }
    EXPECT_EQ(cursor->pixels[hot * size + hot] & 0xFFFFFFFF, 0xFF00FF00u);  // the hotspot is on the cross
    EXPECT_EQ((cursor->pixels[0] >> 24) & 0xFF, 0u);
  }
  EXPECT_EQ(wrong, 0);
  XFree(cursor);
}
