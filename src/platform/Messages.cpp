/*
 * Looks a message up by its English text, then fills its "%s" marks in one pass from left to
 * right.
 */
#include "platform/Messages.h"

namespace vcl {

std::string FillIn(std::string_view Text, std::initializer_list<std::string_view> Args) {
  std::string out;
  out.reserve(Text.size() + 64);
  const std::string_view* next = Args.begin();
  for (std::size_t i = 0; i < Text.size(); ++i) {
    // Inserted text is not scanned again, so an argument that itself holds "%s" stays as given.
    if (Text[i] == '%' && i + 1 < Text.size() && Text[i + 1] == 's' && next != Args.end()) {
      out += *next++;
      ++i;
    } else {
      out += Text[i];
    }
  }
  return out;
}

std::string Tr(const char* Message, std::initializer_list<std::string_view> Args) {
  return FillIn(Translation(Message), Args);
}

}  // namespace vcl
