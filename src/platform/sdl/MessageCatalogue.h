// The gettext catalogue of the game's messages (see platform/Messages.h).
#pragma once

namespace vcl {

// Binds the game's catalogue: the one beside the program in a build tree (locale/), else the
// installed one. Called once, with the locale already taken from the environment, before any
// other thread starts.
void OpenMessageCatalogue();

}  // namespace vcl
