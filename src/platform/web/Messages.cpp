#include "platform/Messages.h"

#include <cstdlib>
#include <map>
#include <string>

#include "platform/web/Web.h"

namespace vcl {

namespace {
// clang-format off
// The page's translation (platform.js), in the language the page speaks.
EM_JS(char*, plok_translate, (const char* message), {
  const text = Tr(UTF8ToString(message));
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
// clang-format on
}  // namespace

const char* Translation(const char* Message) {
  // Each message's translation is kept for the program's life: the caller holds on to the text.
  static std::map<std::string, std::string, std::less<>> translations;
  auto [at, added] = translations.try_emplace(Message);
  if (added) {
    char* text = plok_translate(Message);
    at->second = text;
    std::free(text);
  }
  return at->second.c_str();
}

}  // namespace vcl
