// String helpers of the run-time library.
#pragma once

#include <string>

// printf-style formatting into a string ("Score: %d Miss: %d").
std::string Format(const char* Fmt, ...) __attribute__((format(printf, 1, 2)));
