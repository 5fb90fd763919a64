/*
 * Feeds Escaped one string for each class of byte it tells apart and compares the whole result, so
 * both lost and added bytes show.
 */
#include "cli/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace linkloom {
namespace {

using namespace std::string_literals;

TEST(EscapedTest, ControlCharactersBackslashesAndBrokenUtf8AreEscapedTextIsKept) {
  struct Row {
    const char* what;
    std::string text;
    std::string printed;
  };
  // The s suffix keeps the NUL inside its string, and the CSI literal is split because "\x9B2"
  // would be read as one escape. C2 9B is valid UTF-8 yet escaped, whereas C2 A0, just past the C1
  // range, is kept. In "\xE2\n" the broken lead takes one byte alone, so the line feed still gets
  // its own escape.
  const Row rows[] = {
      {"a plain path", "/home/u/Favorites/A.url", "/home/u/Favorites/A.url"},
      {"a line feed that would fake a line", "Mine\nTarget=1", "Mine\\nTarget=1"},
      {"a tab", "a\tb", "a\\tb"},
      {"a backslash, so that escapes stay unambiguous", "C:\\n", "C:\\\\n"},
      {"a carriage return", "over\rwrite", "over\\x0Dwrite"},
      {"an escape sequence", "\x1B[31mred", "\\x1B[31mred"},
      {"a NUL", "a\0b"s, "a\\x00b"},
      {"DEL", "a\x7F", "a\\x7F"},
      {"a C1 control (CSI)",
       "a\xC2\x9B"
       "2J",
       "a\\xC2\\x9B2J"},
      {"non-ASCII letters and signs", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0"},
      {"a Windows-1252 byte", "caf\xE9", "caf\\xE9"},
      {"an overlong form", "\xC0\xAF", "\\xC0\\xAF"},
      {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"a sequence cut short", "\xE2\x82", "\\xE2\\x82"},
      {"a sequence cut short by a line feed", "\xE2\n", "\\xE2\\n"},
      {"nothing", "", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Escaped(row.text), row.printed) << row.what;
  }
}

}  // namespace
}  // namespace linkloom
