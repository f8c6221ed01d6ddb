// String helpers of the run-time library.
#pragma once

#include <string>

// Lets GCC and Clang check the arguments against the format, as they do for printf.
#if defined(__GNUC__)
#define VCL_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VCL_PRINTF_FORMAT(fmt, args)
#endif

namespace vcl {

// printf-style formatting into a string ("Score: %d Miss: %d"): the conversions %d, %i, %u, %c,
// %s and %%, without flags, width or precision; any other throws std::invalid_argument.
std::string Format(const char* Fmt, ...) VCL_PRINTF_FORMAT(1, 2);

}  // namespace vcl
