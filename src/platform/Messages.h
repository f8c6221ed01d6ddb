// The game's own messages in the player's language. Each is written in English where it is used,
// and that English is its key: gettext's message id, found by xgettext through the name Tr. The
// Japanese is in po/ja.po (po/page/ja.po for the page), from which each platform's catalogue is
// made (a gettext catalogue on Linux, a string table on Windows, a table in the page's script).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vcl {

// The message in the player's language, each "%s" in it replaced by the next of Args (a
// translation keeps the "%s"s in their order; msgfmt --check holds it to that).
std::string Tr(const char* Message, std::initializer_list<std::string_view> Args = {});

// Fills each "%s" of Text with the next of Args; a "%s" left without an argument stays as it is.
std::string FillIn(std::string_view Text, std::initializer_list<std::string_view> Args);

// The translation of Message into the player's language, or Message itself where there is none.
// Each backend gives its own: gettext, the program's string table, the page's table.
std::string Translation(const char* Message);

}  // namespace vcl
