// Reads "Score: %d Miss: %d" off a screenshot by drawing candidate lines with the game's own
// text drawing and keeping, character by character, the one that matches the white pixels best.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "Screenshot.h"

struct ScoreLine {
  long score = 0, miss = 0;
  bool operator==(const ScoreLine&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const ScoreLine& l) {
  return os << "Score: " << l.score << " Miss: " << l.miss;
}

// Starts text drawing for the reference lines (no display needed); once, before reading.
void StartTextDrawing();

// Draws a line white on black into ink (400 x 16, row by row): what the reader compares with.
using TReferenceText = std::function<void(const std::string& text, std::vector<bool>& ink)>;
// Reads with Draw instead of this build's own text drawing; nullptr goes back to that.
void UseReferenceText(TReferenceText Draw);
// Lines composed from the glyphs that another build's text drawing printed (the Windows build's
// glyph_dump); nullptr when the file holds none.
TReferenceText GlyphTableText(const std::string& dumpFile);

std::optional<ScoreLine> ReadScoreLine(const Screenshot& shot);
// How many pixels of the line's area (240 x 20 field pixels) of a picture at a display scale
// disagree with the line as this build's face draws it at that scale (32 px at 2).
int ScaledMismatches(const Screenshot& shot, const std::string& text, double scale);
// The field at one pixel per field pixel from a picture of it at a whole display scale: the
// top-left device pixel of each.
Screenshot FieldPixels(const Screenshot& shot, int scale);
// How many pixels of the line's area disagree with the text drawn by the game's font.
int Mismatches(const Screenshot& shot, const std::string& text);

// Reads the line off fresh screenshots until it reads `want` or `limit` has passed; returns what
// it read last (nullopt when no line was read at all).
std::optional<ScoreLine> WaitForScoreLine(const std::function<Screenshot()>& shoot, ScoreLine want,
                                          std::chrono::milliseconds limit = std::chrono::milliseconds(3000));
