#include "platform/SysUtils.h"

#include <charconv>
#include <cstdarg>
#include <stdexcept>

namespace vcl {

namespace {
template <class TInteger>
void AppendDecimal(std::string& Text, TInteger Value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, Value).ptr;
  Text.append(digits, end);
}
}  // namespace

// printf's integer and text conversions written out: the C library's whole printf would bring
// its floating-point formatting into the page's download, and the game formats none.
std::string Format(const char* Fmt, ...) {
  va_list args;
  va_start(args, Fmt);
  std::string text;
  for (const char* at = Fmt; *at != '\0'; ++at) {
    if (*at != '%') {
      text += *at;
      continue;
    }
    switch (*++at) {
      case '%':
        text += '%';
        break;
      case 'd':
      case 'i':
        AppendDecimal(text, va_arg(args, int));
        break;
      case 'u':
        AppendDecimal(text, va_arg(args, unsigned));
        break;
      case 'c':
        text += static_cast<char>(va_arg(args, int));
        break;
      case 's':
        text += va_arg(args, const char*);
        break;
      default:
        va_end(args);
        throw std::invalid_argument(std::string("Format: no conversion of its kind in \"") + Fmt + "\"");
    }
  }
  va_end(args);
  return text;
}

}  // namespace vcl
