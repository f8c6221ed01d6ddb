#include "platform/Messages.h"

#include <cstdlib>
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

std::string Translation(const char* Message) {
  char* text = plok_translate(Message);
  std::string translated = text;
  std::free(text);
  return translated;
}

}  // namespace vcl
