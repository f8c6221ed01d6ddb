/*
 * Asks the page for a message's translation and frees the script's string once copied.
 */
#include "platform/Messages.h"

#include <cstdlib>
#include <string>

#include "platform/web/Web.h"

namespace vcl {

std::string Translation(const char* Message) {
  char* text = plok_translate(Message);
  std::string translated = text;
  std::free(text);
  return translated;
}

}  // namespace vcl
