/*
 * Cuts text into the lines to draw: WrapLines splits it at line feeds and passes each piece to
 * WrapParagraph, which appends views into the caller's text, so that text must outlive them.
 */
#include "platform/TextLayout.h"

namespace vcl {

namespace {
// Appends the lines of one paragraph (text without line ends).
void WrapParagraph(std::string_view para, int maxWidth, const TMeasure& measure,
                   std::vector<std::string_view>& lines) {
  std::size_t start = 0;
  for (;;) {
    std::size_t lastBreak = std::string_view::npos;  // end of the last word that fitted
    std::size_t end = start;
    for (;;) {
      std::size_t next = end;
      while (next < para.size() && para[next] == ' ') ++next;
      while (next < para.size() && para[next] != ' ') ++next;
      // The first word is taken unmeasured, so a word wider than maxWidth still gets a line and
      // the loop advances.
      if (lastBreak != std::string_view::npos && measure(para.substr(start, next - start)) > maxWidth) break;
      lastBreak = next;
      end = next;
      if (next == para.size()) break;
    }
    // An empty paragraph arrives here with both ends 0 and adds an empty line.
    lines.push_back(para.substr(start, lastBreak - start));
    if (lastBreak >= para.size()) return;
    start = lastBreak;
    while (start < para.size() && para[start] == ' ') ++start;
    if (start == para.size()) return;
  }
}
}  // namespace

std::vector<std::string_view> WrapLines(std::string_view Text, int MaxWidth, const TMeasure& Measure) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = Text.find('\n', start);
    std::size_t end = lf == std::string_view::npos ? Text.size() : lf;
    if (end > start && lf != std::string_view::npos && Text[end - 1] == '\r') --end;
    WrapParagraph(Text.substr(start, end - start), MaxWidth, Measure, lines);
    // Text ending in a line feed gets a last empty line: "a\n" gives "a" and "".
    if (lf == std::string_view::npos) return lines;
    start = lf + 1;
  }
}

}  // namespace vcl
