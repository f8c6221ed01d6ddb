// The Windows side of the game's messages: a string table in English and in Japanese.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/Win32.h"

namespace vcl {

// The first message's id in the table: tools/po_tables.py numbers them on from here.
constexpr UINT FirstMessageId = 1000;
// String Id of the program's table in Language (a LANGID); empty where there is none.
std::wstring MessageTableString(UINT Id, LANGID Language);
// The table the game speaks from for a user interface language: Japanese for Japanese, else English.
LANGID MessageLanguage(LANGID UiLanguage);
// Message (English, as the code writes it) in Language's table; Message itself where the table
// has no such message.
std::wstring TranslationIn(std::wstring_view Message, LANGID Language);

}  // namespace vcl
