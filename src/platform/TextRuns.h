// For backends that draw text one run at a time (SDL, web): what the shared word-wrapping text
// drawing asks of the backend's font.
#pragma once

#include <string_view>

#include "platform/Graphics.h"

namespace vcl {

// The width in pixels of one line of text in Font: in field pixels, or in device pixels at Scale.
int RunWidth(TFont& Font, std::string_view Text, double Scale = 1.0);
// The distance in pixels from one line's top to the next line's, likewise.
int LineHeight(TFont& Font, double Scale = 1.0);

}  // namespace vcl
