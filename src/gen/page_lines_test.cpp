/*
 * Renders pages from small hand-built lists and compares them with the lines expected. Page
 * gathers the output into one string, which is either compared whole with JoinLines or cut up by
 * SplitLines and EntryLines when only a part matters. Several tests pick lines by position, so a
 * line added to or removed from the head of the page shifts what they look at.
 */
#include "gen/page_lines.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace linkloom {
namespace {

using Lines = std::vector<std::string>;

// The literals join into one string, so this is a single line of the page and one of the five that
// EntryLines cuts off.
const char* const kCredit =
    "HTML created by <a href=\"ftp://ftp.orrisdale.example/pub/linkloom/linkloom20.zip\">"
    "Linkloom</a> / Ver. 2.0 / <a href=\"mailto:marbeck@orrisdale.example\">Marbeck</A>";

// The time stamp is fixed, which keeps the output the same on every run. The pieces are appended
// as they come, so a test does not depend on how the writer divides its output.
std::string Page(const PageOptions& options, const LinkList& links) {
  std::string page;
  WritePageLines(options, links, "12/13/26 14:05:09",
                 [&](std::string_view bytes) { page.append(bytes); });
  return page;
}

// Splits a page at CR LF, checking that every line ends with one.
Lines SplitLines(const std::string& page) {
  Lines lines;
  std::size_t start = 0;
  while (start < page.size()) {
    const std::size_t end = page.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "last line lacks CR LF";
    // Needed to end the loop: npos + 2 wraps round to 1, and the search would start over from
    // there without end. The unfinished line is dropped after the failure is recorded.
    if (end == std::string::npos) break;
    lines.push_back(page.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The reverse of SplitLines: adds CR LF after every line, the last one included.
std::string JoinLines(const Lines& lines) {
  std::string page;
  for (const std::string& line : lines) page += line + "\r\n";
  return page;
}

// Alpha (a link), Beta (a shortcut without address), the folder News and Daily in it.
LinkList ExampleList() {
  LinkList links;
  // Only the first pair spells out its type; the braced ones after it are converted to that same
  // type.
  for (auto [target, title] : {std::pair{"http://alpha.example/", "Alpha"}, {"", "Beta"},
                              {"News", " "}, {"ftp://daily.example/", "Daily"}}) {
    const std::size_t i = links.Append();
    links.SetTarget(i, target);
    links.SetTitle(i, title);
  }
  return links;
}

// The whole page is compared, blank lines included. With no title the heading's line is still
// written, empty, so the lines below it keep their positions.
TEST(PageTest, PlainPageOfTheExampleList) {
  const Lines expected = {
      "<HTML>",
      "<a name=\"top\">",
      "<!-- HTML created by Linkloom / Ver. 2.0 / Marbeck / marbeck@orrisdale.example -->",
      "<HEAD></HEAD>",
      "<body bgproperties=fixed >",
      "",
      "<p>",
      "This document created: 12/13/26 14:05:09<BR>",
      "<hr width=70%>",
      "<p>",
      "<P>",
      "<A  HREF=\"http://alpha.example/\">Alpha</A><BR>",
      "<P>",
      "<a name=\"\"><B></B></a>",
      "<P>",
      "<P>",
      "<a name=\"News\"><B>News</B></a>",
      "<P>",
      "<A  HREF=\"ftp://daily.example/\">Daily</A><BR>",
      "<P>",
      "<hr width=70%><br>",
      kCredit,
      "</BODY>",
      "</HTML>",
  };
  EXPECT_EQ(Page(PageOptions{}, ExampleList()), JoinLines(expected));
}

// The table part shows how a row is ended. Alpha fills the left cell only, so the next section
// first adds an empty right cell and closes the row, then closes the table and opens one of its
// own. Daily also stands alone in its row, but there the list ends, and the table is closed
// straight after the link.
TEST(PageTest, EveryOptionOnWithTheExampleList) {
  PageOptions options;
  options.title = "My Links";
  options.picture = "bg.gif";
  options.background_color = "FFFFFF";
  options.text_color = "000000";
  options.link_color = "0000FF";
  options.visited_link_color = "800080";
  options.target = options.index = options.table = true;
  const Lines expected = {
      "<HTML>",
      "<a name=\"top\">",
      "<!-- HTML created by Linkloom / Ver. 2.0 / Marbeck / marbeck@orrisdale.example -->",
      "<HEAD><TITLE>My Links</TITLE></HEAD>",
      "<body bgproperties=fixed background=\"bg.gif\" bgcolor=\"FFFFFF\" text=\"000000\" "
      "link=\"0000FF\" vlink=\"800080\">",
      "<h1>My Links</h1>",
      "<p>",
      "This document created: 12/13/26 14:05:09<BR>",
      "<hr width=70%>",
      "<p>",
      "<p>",
      "Click on a topic to jump to that section of links<p>",
      "<a href=\"#\"><B></B></a><br>",
      "<a href=\"#News\"><B>News</B></a><br>",
      "<hr width=70%>",
      "<P>",
      "<center><table width=100%>",
      "<tr><td>",
      "<A TARGET=\"_top\" HREF=\"http://alpha.example/\">Alpha</A><BR>",
      "</td><td></td></tr>",
      "</table></center><p>",
      "<i><a href=\"#top\">(Return to top)</a></i><p>",
      "<center><table width=100%><tr><td>",
      "<a name=\"\"><B></B></a>",
      "</td><td></td></tr>",
      "</table></center><p>",
      "<i><a href=\"#top\">(Return to top)</a></i><p>",
      "<center><table width=100%><tr><td>",
      "<a name=\"News\"><B>News</B></a>",
      "</td><td></td></tr>",
      "<tr><td>",
      "<A TARGET=\"_top\" HREF=\"ftp://daily.example/\">Daily</A><BR>",
      "</table></center>",
      "<P>",
      "<hr width=70%><br>",
      kCredit,
      "</BODY>",
      "</HTML>",
  };
  EXPECT_EQ(Page(options, ExampleList()), JoinLines(expected));
}

// The entry lines, from line 15 ("<P>") to the line before the footer.
Lines EntryLines(const PageOptions& options, const LinkList& links) {
  // The last five lines are the closing paragraph tag, the rule, the credit and the two end tags.
  // The page must contain the opening paragraph tag in capitals: if it were not found, the range
  // would start after its own end.
  const Lines lines = SplitLines(Page(options, links));
  // The head and the index write "<p>" only; "<P>" opens the entries.
  return Lines(std::find(lines.begin(), lines.end(), "<P>"), lines.end() - 5);
}

// A list from a pattern: L a link to "u<i>" titled "t<i>", S a section "S".
LinkList ListOf(std::string_view pattern) {
  // The number in a link's texts is its index in the list, not its count among the links: "SL"
  // gives section S at 1 and the link u2, titled t2, at 2.
  LinkList links;
  for (const char kind : pattern) {
    const std::size_t i = links.Append();
    links.SetTarget(i, kind == 'L' ? "http://u" + std::to_string(i) : "S");
    links.SetTitle(i, kind == 'L' ? "t" + std::to_string(i) : " ");
  }
  return links;
}

// The two spaces after the A are there because the TARGET attribute, absent here, would stand
// between them.
std::string LinkLine(int i) {
  return "<A  HREF=\"http://u" + std::to_string(i) + "\">t" + std::to_string(i) + "</A><BR>";
}

TEST(PageTest, TableRowsHoldTwoLinksAndSectionsCloseThem) {
  const std::string open = "<center><table width=100%>", close = "</table></center>";
  // Before links the table and the row are opened on separate lines; for a section the table, row
  // and first cell are opened on one.
  const std::string reopen = "<center><table width=100%><tr><td>";
  const std::string anchor = "<a name=\"S\"><B>S</B></a>", empty_cell = "</td><td></td></tr>";
  struct Case {
    const char* pattern;
    Lines lines;
  };
  // Links fill rows in pairs, and a section starts the pairing afresh after a row of its own. In
  // "SLLL" links 2 and 3 share a row and link 4 begins the next. "LS" needs an empty cell before
  // the table closes, while in "LLS" the row is already full. A table is opened before the first
  // entry is looked at, so "" and "S" both give an empty one.
  const Case cases[] = {
      {"", {"<P>", open, close}},
      {"L", {"<P>", open, "<tr><td>", LinkLine(1), close}},
      {"LL", {"<P>", open, "<tr><td>", LinkLine(1), "</td><td>", LinkLine(2), "</td></tr>", close}},
      {"LLL",
       {"<P>", open, "<tr><td>", LinkLine(1), "</td><td>", LinkLine(2), "</td></tr>", "<tr><td>",
        LinkLine(3), close}},
      {"S", {"<P>", open, close + "<p>", reopen, anchor, empty_cell, close}},
      {"LS", {"<P>", open, "<tr><td>", LinkLine(1), empty_cell, close + "<p>", reopen, anchor,
              empty_cell, close}},
      {"LLS",
       {"<P>", open, "<tr><td>", LinkLine(1), "</td><td>", LinkLine(2), "</td></tr>",
        close + "<p>", reopen, anchor, empty_cell, close}},
      {"SLLL",
       {"<P>", open, close + "<p>", reopen, anchor, empty_cell, "<tr><td>", LinkLine(2),
        "</td><td>", LinkLine(3), "</td></tr>", "<tr><td>", LinkLine(4), close}},
  };
  PageOptions options;
  options.table = true;
  for (const Case& c : cases) {
    EXPECT_EQ(EntryLines(options, ListOf(c.pattern)), c.lines) << c.pattern;
  }
}

TEST(PageTest, SectionsWithoutTableAndWithIndex) {
  PageOptions options;
  options.index = true;
  const Lines lines = SplitLines(Page(options, ListOf("SL")));
  const Lines expected_index = {"<p>", "Click on a topic to jump to that section of links<p>",
                                "<a href=\"#S\"><B>S</B></a><br>", "<hr width=70%>"};
  EXPECT_EQ(Lines(lines.begin() + 10, lines.begin() + 14), expected_index);
  // With the index on, a section is preceded by a link back to the top, even when it is the first
  // entry.
  EXPECT_EQ(EntryLines(options, ListOf("SL")),
            (Lines{"<P>", "<i><a href=\"#top\">(Return to top)</a></i><p>", "<P>",
                   "<a name=\"S\"><B>S</B></a>", "<P>", LinkLine(2)}));
}

TEST(PageTest, IndexWithoutSectionsIsEmpty) {
  PageOptions options;
  options.index = true;
  const Lines lines = SplitLines(Page(options, ListOf("LL")));
  EXPECT_EQ(Lines(lines.begin() + 10, lines.begin() + 14),
            (Lines{"<p>", "Click on a topic to jump to that section of links<p>", "<hr width=70%>",
                   "<P>"}));
}

TEST(PageTest, HeadAndBodyTagFollowTheTextOptions) {
  struct Case {
    PageOptions options;
    const char* head;
    const char* body;
    const char* heading;
  };
  // Takes any callable, since every lambda passed to it has a type of its own. It lets a case set
  // one option within the table and leave the rest absent.
  auto with = [](auto setter) {
    PageOptions options;
    setter(options);
    return options;
  };
  // An option that is present but empty still counts: the title "" gives empty title and heading
  // elements, where an absent one gives neither. The space before the picture's attribute is
  // written even without a picture, hence the two spaces before bgcolor and link.
  const Case cases[] = {
      {with([](PageOptions& o) { o.title = ""; }), "<HEAD><TITLE></TITLE></HEAD>",
       "<body bgproperties=fixed >", "<h1></h1>"},
      {with([](PageOptions& o) { o.background_color = "FF0000"; }), "<HEAD></HEAD>",
       "<body bgproperties=fixed  bgcolor=\"FF0000\">", ""},
      {with([](PageOptions& o) { o.picture = "p.gif"; }), "<HEAD></HEAD>",
       "<body bgproperties=fixed background=\"p.gif\">", ""},
      {with([](PageOptions& o) {
         // What the user typed reaches the page unchanged, quotes and tags included, unlike the
         // list's texts in the next test.
         o.title = "<b>Mine & yours</b>";
         o.link_color = "\"red\"";
       }),
       "<HEAD><TITLE><b>Mine & yours</b></TITLE></HEAD>",
       "<body bgproperties=fixed  link=\"\"red\"\">", "<h1><b>Mine & yours</b></h1>"},
  };
  for (const Case& c : cases) {
    const Lines lines = SplitLines(Page(c.options, LinkList()));
    EXPECT_EQ(lines[3], c.head);
    EXPECT_EQ(lines[4], c.body);
    EXPECT_EQ(lines[5], c.heading);
  }
}

TEST(PageTest, OutsideTextIsEscapedEverywhere) {
  LinkList links;
  auto add = [&](const char* target, const char* title) {
    const std::size_t i = links.Append();
    links.SetTarget(i, target);
    links.SetTitle(i, title);
  };
  // Holds all three characters that are replaced, in the address as well as in the title, and an
  // ampersand in each, which must come out as it went in.
  add("http://x/?a=1&b=\"<2>\"", "Tom & \"Jerry\" <3>");
  // A section's name is written both inside attributes and as visible text, in the index and at
  // the section itself, so each of these places is checked.
  add("<script>alert(1)</script>", " ");
  PageOptions options;
  options.index = true;
  const std::string page = Page(options, links);
  EXPECT_NE(page.find("<A  HREF=\"http://x/?a=1&b=&quot;&lt;2&gt;&quot;\">Tom & &quot;Jerry&quot; "
                      "&lt;3&gt;</A><BR>"),
            std::string::npos);
  EXPECT_NE(page.find("<a href=\"#&lt;script&gt;alert(1)&lt;/script&gt;\"><B>&lt;script&gt;alert("
                      "1)&lt;/script&gt;</B></a><br>"),
            std::string::npos);
  EXPECT_NE(page.find("<a name=\"&lt;script&gt;alert(1)&lt;/script&gt;\"><B>"), std::string::npos);
  // Catches a place that the searches above do not name.
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_EQ(EscapeMarkup("a<b>\"c\"&d'"), "a&lt;b&gt;&quot;c&quot;&d'");
}

TEST(PageTest, EscapingKeepsTheTextBetweenTheCharactersEscaped) {
  // The special characters stand at the start, at the end, side by side and between plain text,
  // where copying the stretches in between could lose or repeat a character.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},          {"plain", "plain"},          {"<", "&lt;"},
      {"<>", "&lt;&gt;"}, {"\"\"", "&quot;&quot;"}, {"a<", "a&lt;"},
      {">a", "&gt;a"},   {"a<b>c", "a&lt;b&gt;c"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(EscapeMarkup(text), escaped) << text;
}

TEST(PageTest, ByteOrderMarkOnlyWhenThePageHoldsNonAscii) {
  const LinkList ascii = ExampleList();
  // Pure ASCII reads the same with or without the mark, so none is asked for.
  EXPECT_FALSE(PageNeedsByteOrderMark(PageOptions{}, ascii, "1/2/26 3:04:05"));
  PageOptions titled;
  titled.title = "Caf\xC3\xA9";
  EXPECT_TRUE(PageNeedsByteOrderMark(titled, ascii, "1/2/26 3:04:05"));
  // The time stamp's text counts too, since it is written into the page.
  EXPECT_TRUE(PageNeedsByteOrderMark(PageOptions{}, ascii, "13.12.2026 14:05:09 \xC3\xA9"));

  LinkList links = ExampleList();
  links.SetTitle(1, "Caf\xC3\xA9");  // a link's title is written
  EXPECT_TRUE(PageNeedsByteOrderMark(PageOptions{}, links, ""));
  // Built anew, so that the accented title set above does not affect the next check.
  links = ExampleList();
  links.SetTitle(2, "Caf\xC3\xA9");  // a section entry's title is not
  EXPECT_FALSE(PageNeedsByteOrderMark(PageOptions{}, links, ""));
  // A hex escape runs on through every hex digit that follows it; the "t" is not one, so the
  // literal needs no split here.
  links.SetTarget(3, "Nouvelles \xC3\xA9t\xC3\xA9");
  EXPECT_TRUE(PageNeedsByteOrderMark(PageOptions{}, links, ""));
}

}  // namespace
}  // namespace linkloom
