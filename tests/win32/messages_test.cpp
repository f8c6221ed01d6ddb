// The program's string table: every message in English and Japanese, Japanese for a Japanese
// user interface and English for every other.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/win32/Messages.h"

using namespace vcl;

namespace {
// Reads the message table by id and by English text, and compares the two languages. The first
// test walks the ids upward and holds each Japanese message against its English one, with Blanks
// counting the places to fill in. The second checks which language a user interface gets and how a
// whole message is translated.
const LANGID English = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
const LANGID Japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

std::size_t Blanks(const std::wstring& text) {
  std::size_t count = 0;
  // Searching goes on two characters later, past the "%s" just found.
  for (std::size_t at = text.find(L"%s"); at != std::wstring::npos; at = text.find(L"%s", at + 2)) ++count;
  return count;
}
}  // namespace

TEST(MessageTable, EveryMessageIsInBothLanguagesWithItsBlanks) {
  UINT id = FirstMessageId;
  // The first id with no English text ends the walk, so a gap in the ids would hide the messages
  // after it; the count below catches a walk that stops before twelve.
  for (; !MessageTableString(id, English).empty(); ++id) {
    const std::wstring english = MessageTableString(id, English), japanese = MessageTableString(id, Japanese);
    SCOPED_TRACE(id);
    ASSERT_FALSE(japanese.empty());
    EXPECT_NE(japanese, english);
    EXPECT_EQ(Blanks(japanese), Blanks(english));
    // Kana and kanji lie above 0x3000, so a message left in plain Latin letters fails.
    EXPECT_TRUE(std::any_of(japanese.begin(), japanese.end(), [](wchar_t c) { return c >= 0x3000; }));
  }
  EXPECT_GE(id - FirstMessageId, 12u) << "the table is shorter than the game's messages";
}

TEST(MessageTable, JapaneseForAJapaneseInterfaceAndEnglishForEveryOther) {
  const struct {
    LANGID ui;
    LANGID spoken;
  } cases[] = {
      {MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), Japanese},
      {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), English},
      {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), English},
      {MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), English},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageLanguage(c.ui), c.spoken) << std::hex << c.ui;

  EXPECT_EQ(TranslationIn(L"cannot create the window (error %s)", Japanese), L"ウィンドウを作成できません（エラー %s）");
  EXPECT_EQ(TranslationIn(L"cannot create the window (error %s)", English), L"cannot create the window (error %s)");
  // Unknown text comes back unchanged.
  EXPECT_EQ(TranslationIn(L"a message the table has not", Japanese), L"a message the table has not");
}
