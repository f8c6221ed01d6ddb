#include "platform/SysUtils.h"

#include <cstdarg>
#include <cstdio>

namespace vcl {

std::string Format(const char* Fmt, ...) {
  va_list args;
  va_start(args, Fmt);
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): started just above; the checker misreads va_start
  const int length = std::vsnprintf(nullptr, 0, Fmt, args);
  va_end(args);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  va_start(args, Fmt);
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): as above
  std::vsnprintf(text.data(), text.size() + 1, Fmt, args);
  va_end(args);
  return text;
}

}  // namespace vcl
