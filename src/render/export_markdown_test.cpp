/*
 * Compares whole Markdown documents with expected text, since blank lines and escapes decide how a
 * renderer reads them. The tests move from a complete tree to heading depth, then to titles and
 * addresses in list items, and last to folder names. Each builds a small catalog, exports it
 * through one helper that joins the written pieces, and checks the string.
 */
#include "render/export_markdown.h"

#include <gtest/gtest.h>

#include "walk/catalog_builder.h"

namespace linkloom {
namespace {

using testing::CatalogBuilder;

std::string Markdown(const Catalog& catalog) {
  std::string document;
  WriteMarkdownBookmarks(catalog, [&](std::string_view bytes) { document.append(bytes); });
  return document;
}

// A heading brings its own blank line after it, but a list item ends with a single line break. The
// writer therefore adds a blank line before a heading that follows an item, and none between "###
// Empty" and "## Z" beyond the usual one.
TEST(MarkdownBookmarksTest, TheExampleTree) {
  EXPECT_EQ(Markdown(testing::ExampleTree().catalog()),
            "# Favorites\n"
            "\n"
            "- [Alpha](http://alpha.example/?a=1&b=2)\n"
            "\n"
            "## News & &lt;Views&gt;\n"
            "\n"
            "- [Daily \"Quote\"](ftp://daily.example/)\n"
            "\n"
            "### Empty\n"
            "\n"
            "## Z\n"
            "\n");
}

// Each folder is created inside the one before, so "two" gets level 2 and "six" level 6. "seven"
// would need seven "#", which is no heading in Markdown, and so turns bold.
TEST(MarkdownBookmarksTest, HeadingsGoSixLevelsDeepThenBoldLinesCarryOn) {
  CatalogBuilder tree("/Favorites");
  std::size_t folder = 0;
  for (const char* name : {"two", "three", "four", "five", "six", "seven", "eight"}) {
    folder = tree.Folder(folder, name);
  }
  tree.Link(folder, "deep.url", "http://deep.example/");
  EXPECT_EQ(Markdown(tree.catalog()),
            "# Favorites\n\n## two\n\n### three\n\n#### four\n\n##### five\n\n###### six\n\n"
            "**seven**\n\n**eight**\n\n- [deep](http://deep.example/)\n");
}

// Each row is a shortcut's title and address and the list item they make.
TEST(MarkdownBookmarksTest, TitlesShowWholeAndAddressesStayOneLink) {
  // `item` is the expected line without its line break, which the comparison adds.
  struct Row {
    const char* name;  // the shortcut file's name
    const char* address;
    const char* item;
  };
  // Titles and addresses use different tables, so the same character can differ: "*" gets a
  // backslash in a title but stays in an address, and "<" becomes "&lt;" in one and "%3C" in the
  // other. An "&" changes in both only before something shaped like a reference: "&copy=2" stays,
  // "&#38;" does not.
  const Row rows[] = {
      {"[a] (b) \\ *c* _d_ `e`.url", "http://x.example/",
       "- [\\[a\\] \\(b\\) \\\\ \\*c\\* \\_d\\_ \\`e\\`](http://x.example/)"},
      {"<b> & &amp; &#65; &x;y.url", "http://x.example/",
       "- [&lt;b&gt; & &amp;amp; &amp;#65; &amp;x;y](http://x.example/)"},
      {"C# ~~gone~~ !.url", "http://x.example/",
       "- [C# &#126;&#126;gone&#126;&#126; !](http://x.example/)"},
      // Controls and bidirectional marks never reach the file raw: left out
      // of titles (a break between words as a space), percent-encoded in
      // addresses.
      {"two\nlines\r\tend\t.url", "http://x.example/", "- [two lines end](http://x.example/)"},
      {"red\x1B[31m \xE2\x80\xAE"
       "exe.txt.url",
       "http://x.example/\xE2\x80\xAE\xC2\x85\xD8\x9C",
       "- [red\\[31m exe.txt](http://x.example/%E2%80%AE%C2%85%D8%9C)"},
      {"Caf\xE9.url", "http://\xE4\xBE\x8B.example/\xE3\x83\x91",
       "- [Caf\xC3\xA9](http://\xE4\xBE\x8B.example/\xE3\x83\x91)"},
      {"spaces.url", "http://x.example/a b", "- [spaces](http://x.example/a%20b)"},
      {"parens.url", "https://en.wikipedia.org/wiki/Foo_(bar))",
       "- [parens](https://en.wikipedia.org/wiki/Foo_\\(bar\\)\\))"},
      {"markup.url", "http://x.example/<a>\\`*_[]",
       "- [markup](http://x.example/%3Ca%3E%5C%60*_[])"},
      {"references.url", "http://x.example/?q=1&amp;r&copy=2&#38;",
       "- [references](http://x.example/?q=1&amp;amp;r&copy=2&amp;#38;)"},
      {"controls.url", "http://x.example/\x01\x7F\t", "- [controls](http://x.example/%01%7F%09)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CatalogBuilder tree("/r");
    tree.Link(0, row.name, row.address);
    // The folder "/r" gives the heading "# r", so the rest is the one item.
    EXPECT_EQ(Markdown(tree.catalog()), "# r\n\n" + std::string(row.item) + "\n");
  }
}

// "#" is escaped in headings, where a closing one would be dropped, but stays plain in a bold
// line, which uses the ordinary text table.
TEST(MarkdownBookmarksTest, FolderNamesAreEscapedForHeadingsAndBoldLines) {
  CatalogBuilder tree("/r");
  std::size_t folder = tree.Folder(0, "C# #");
  // Four more folders fill levels 3 to 6, so the next one lands on level 7 and comes out bold.
  for (int level = 2; level < 6; ++level) folder = tree.Folder(folder, "f");
  tree.Folder(folder, "*bold* #");
  // Each leading space becomes "&#32;", as a renderer would strip it, while the tab at the end is
  // left out.
  tree.Folder(0, "  spaced\t");
  // The override mark, the escape character and the bell disappear; the "]" left behind is
  // ordinary text and gets its backslash.
  tree.Folder(0,
              "\xE2\x80\xAE"
              "evil\x1B]0;title\x07");
  EXPECT_EQ(Markdown(tree.catalog()),
            "# r\n\n## C\\# \\#\n\n### f\n\n#### f\n\n##### f\n\n###### f\n\n"
            "**\\*bold\\* #**\n\n## &#32;&#32;spaced\n\n## evil\\]0;title\n\n");
}

}  // namespace
}  // namespace linkloom
