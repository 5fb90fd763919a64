/*
 * Runs one list of inputs through the five escape tables and compares the whole result. The rows
 * cover empty input, text with nothing to replace, neighbouring replacements, UTF-8 bytes that
 * must pass through, and an "&" with and without a reference after it.
 */
#include "render/escape.h"

#include <gtest/gtest.h>

namespace linkloom {
namespace {

TEST(EscapeTest, EachFormatsTableReplacesItsCharactersAndKeepsTheRunsBetween) {
  // The table is held by reference, which is fine for constants that live as long as the program.
  // `table_name` serves only the failure message.
  struct Row {
    const char* table_name;
    const EscapeTable& table;
    const char* text;
    const char* escaped;
  };
  const Row rows[] = {
      {"html", kHtmlEscapes, "", ""},
      {"html", kHtmlEscapes, "plain", "plain"},
      {"html", kHtmlEscapes, "<>", "&lt;&gt;"},
      {"html", kHtmlEscapes, "a<b>c", "a&lt;b&gt;c"},
      {"html", kHtmlEscapes, "&amp;", "&amp;amp;"},
      {"html", kHtmlEscapes, "a<b>\"c\"&d'", "a&lt;b&gt;&quot;c&quot;&amp;d'"},
      {"html", kHtmlEscapes, "caf\xC3\xA9 <", "caf\xC3\xA9 &lt;"},
      {"html and '", kHtmlAndApostropheEscapes, "d'\"", "d&#39;&quot;"},
      {"markdown text", kMarkdownTextEscapes, "a*b_[c](d)`e`\\",
       "a\\*b\\_\\[c\\]\\(d\\)\\`e\\`\\\\"},
      {"markdown text", kMarkdownTextEscapes, "<x> ~y~ #1", "&lt;x&gt; &#126;y&#126; #1"},
      {"markdown text", kMarkdownTextEscapes, "R&D &copy; &#38; &#x26; &x",
       "R&D &amp;copy; &amp;#38; &amp;#x26; &x"},
      {"markdown text", kMarkdownTextEscapes, "&; &# &#; &amp", "&; &# &#; &amp"},
      {"markdown heading", kMarkdownHeadingEscapes, "C# *", "C\\# \\*"},
      {"markdown destination", kMarkdownDestinationEscapes, "http://a/b c<d>\\`(e)",
       "http://a/b%20c%3Cd%3E%5C%60\\(e\\)"},
      {"markdown destination", kMarkdownDestinationEscapes, "?a=1&para;=2&b", "?a=1&amp;para;=2&b"},
  };
  for (const Row& row : rows) {
    // `Escaped` returns a std::string, so this compares contents, not pointers.
    EXPECT_EQ(Escaped(row.text, row.table), row.escaped) << row.table_name << ": " << row.text;
  }
}

}  // namespace
}  // namespace linkloom
