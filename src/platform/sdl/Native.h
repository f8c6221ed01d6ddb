// The SDL objects behind the interface's opaque handles. A handle is the SDL pointer itself,
// converted; only this backend converts it back.
#pragma once

#include <SDL.h>

#include "platform/Forms.h"
#include "platform/Graphics.h"

namespace vcl {

inline SDL_Surface* Sdl(TNativeSurface* Surface) { return reinterpret_cast<SDL_Surface*>(Surface); }
inline TNativeSurface* Native(SDL_Surface* Surface) { return reinterpret_cast<TNativeSurface*>(Surface); }
inline SDL_Window* Sdl(TNativeWindow* Window) { return reinterpret_cast<SDL_Window*>(Window); }
inline TNativeWindow* Native(SDL_Window* Window) { return reinterpret_cast<TNativeWindow*>(Window); }
inline SDL_Cursor* Sdl(TNativeCursor* Cursor) { return reinterpret_cast<SDL_Cursor*>(Cursor); }
inline TNativeCursor* Native(SDL_Cursor* Cursor) { return reinterpret_cast<TNativeCursor*>(Cursor); }
inline const SDL_Event& Sdl(const TNativeEvent& Event) { return reinterpret_cast<const SDL_Event&>(Event); }
inline const TNativeEvent& Native(const SDL_Event& Event) { return reinterpret_cast<const TNativeEvent&>(Event); }

}  // namespace vcl
