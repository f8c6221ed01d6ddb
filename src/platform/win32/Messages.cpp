/*
 * Translates a message by finding its English text in the program's string table and reading the
 * same id in the other language. Translation takes the language from the user's Windows setting
 * and skips the search for English. TranslationIn scans the ids upward through MessageTableString,
 * and text with no match comes back unchanged.
 */
#include "platform/Messages.h"

#include <string>

#include "platform/win32/Messages.h"
#include "platform/win32/Win32.h"

namespace vcl {

namespace {
const LANGID English = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
const LANGID Japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

}  // namespace

// A table's strings come in blocks of 16, each string its length followed by its characters.
std::wstring MessageTableString(UINT Id, LANGID Language) {
  const HMODULE program = GetModuleHandleW(nullptr);
  HRSRC block = FindResourceExW(program, MAKEINTRESOURCEW(6) /* RT_STRING */, MAKEINTRESOURCEW(Id / 16 + 1), Language);
  if (block == nullptr) return {};
  const auto* text = static_cast<const WCHAR*>(LockResource(LoadResource(program, block)));
  if (text == nullptr) return {};
  // Id 1000 is in block 63 with skip 8; an absent string has length 0, so one step passes it.
  for (UINT skip = Id % 16; skip > 0; --skip) text += 1 + *text;
  return std::wstring(text + 1, *text);
}

LANGID MessageLanguage(LANGID UiLanguage) { return PRIMARYLANGID(UiLanguage) == LANG_JAPANESE ? Japanese : English; }

std::wstring TranslationIn(std::wstring_view Message, LANGID Language) {
  for (UINT id = FirstMessageId;; ++id) {
    const std::wstring english = MessageTableString(id, English);
    // The first empty English string ends the search, so a gap in the ids hides the messages after
    // it.
    if (english.empty()) return std::wstring(Message);
    if (english == Message) {
      std::wstring translated = MessageTableString(id, Language);
      return translated.empty() ? english : translated;
    }
  }
}

std::string Translation(const char* Message) {
  const LANGID language = MessageLanguage(GetUserDefaultUILanguage());
  return language == English ? Message : Utf8(TranslationIn(Wide(Message), language));
}

}  // namespace vcl
