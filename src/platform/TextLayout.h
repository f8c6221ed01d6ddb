// Line breaking for word-wrapped text: where each drawn line starts and ends.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace vcl {

// Width in pixels of a run of UTF-8 text in the font being drawn with.
using TMeasure = std::function<int(std::string_view)>;

// Splits Text into the lines drawn inside a rectangle MaxWidth pixels wide: a new line at every
// CR LF (a lone LF too), and a break at the last space before a word that would pass the right
// edge. The spaces at a break are dropped. A word wider than the whole rectangle stays on its
// line and is clipped when drawn, never split.
std::vector<std::string_view> WrapLines(std::string_view Text, int MaxWidth, const TMeasure& Measure);

}  // namespace vcl
