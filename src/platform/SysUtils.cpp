#include "platform/SysUtils.h"

#include <cstdarg>
#include <cstdio>

std::string Format(const char* Fmt, ...) {
  va_list args;
  va_start(args, Fmt);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, Fmt, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, Fmt, again);
  va_end(again);
  return text;
}
