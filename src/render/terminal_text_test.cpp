/*
 * Feeds Escaped a table of inputs with the exact output expected of each, then checks EscapedPath
 * against whichever separator PathSeparator reports. Each row carries a description that is
 * printed on a mismatch, so one loop can cover plain text, control characters, broken UTF-8 and
 * bidirectional marks. Both functions share one escaping routine and differ just in how they treat
 * a backslash, which is why the second test is short.
 */
#include "render/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/path_text.h"

namespace linkloom {
namespace {

using namespace std::string_literals;

TEST(EscapedTest, ControlsBidiMarksBackslashesAndBrokenUtf8AreEscapedTextIsKept) {
  struct Row {
    const char* what;
    std::string text;
    std::string printed;
  };
  // A hex escape in a C++ literal takes as many hex digits as follow it, so the CSI row is split
  // before "2J"; joined, the 2 would become part of \x9B. The NUL row needs the s suffix, since a
  // plain literal would end at the NUL and drop the "b".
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
      {"right-to-left override, which would show a name backwards", "photo\xE2\x80\xAEgpj.exe",
       "photo\\u202Egpj.exe"},
      {"each bidirectional formatting character",
       "\xD8\x9C \xE2\x80\x8E \xE2\x80\x8F \xE2\x80\xAA \xE2\x80\xAB \xE2\x80\xAC "
       "\xE2\x80\xAD \xE2\x81\xA6 \xE2\x81\xA7 \xE2\x81\xA8 \xE2\x81\xA9",
       "\\u061C \\u200E \\u200F \\u202A \\u202B \\u202C \\u202D \\u2066 \\u2067 "
       "\\u2068 \\u2069"},
      {"their neighbours, which reorder nothing",
       "\xD8\x9B \xE2\x80\x8D \xE2\x80\xAF \xE2\x81\xA5 \xE2\x81\xAA",
       "\xD8\x9B \xE2\x80\x8D \xE2\x80\xAF \xE2\x81\xA5 \xE2\x81\xAA"},
      {"nothing", "", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Escaped(row.text), row.printed) << row.what;
  }
}

// A Windows path keeps its separators; what else a path holds is escaped as
// any other text, and on Linux a backslash in a name is still doubled.
TEST(TerminalTextTest, PathsKeepTheSystemsSeparator) {
  const std::string_view path = "C:\\Users\\me\x1B[2J\\a.url";
  const std::string shown = EscapedPath(path);
  if (PathSeparator() == '\\') {
    EXPECT_EQ(shown, "C:\\Users\\me\\x1B[2J\\a.url");
  } else {
    // With another separator a path gets no special treatment: it must equal the output of
    // Escaped, with each backslash doubled.
    EXPECT_EQ(shown, Escaped(path));
    EXPECT_EQ(shown, "C:\\\\Users\\\\me\\x1B[2J\\\\a.url");
  }
}

}  // namespace
}  // namespace linkloom
