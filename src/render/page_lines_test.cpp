#include "render/page_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <tuple>

namespace linkloom {
namespace {

using Lines = std::vector<std::string>;

const char* const kCredit =
    "HTML created by <a href=\"ftp://ftp.orrisdale.example/pub/linkloom/linkloom20.zip\">"
    "Linkloom</a> / Ver. 2.0 / <a href=\"mailto:marbeck@orrisdale.example\">Marbeck</A>";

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
    if (end == std::string::npos) break;
    lines.push_back(page.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string JoinLines(const Lines& lines) {
  std::string page;
  for (const std::string& line : lines) page += line + "\r\n";
  return page;
}

// Alpha (a link), Beta (a shortcut without address), the folder News and
// Daily in it, another folder News (as Work/News beside Home/News) and Mail
// in it, a link that names no web address.
// With `changed` (1-based), that entry gets `title` and, when given, `target`.
LinkList ExampleList(std::size_t changed = 0, const char* title = nullptr,
                     const char* target = nullptr) {
  LinkList links;
  constexpr EntryKind kLink = EntryKind::kLink, kSection = EntryKind::kSection;
  for (auto [kind, entry_target, entry_title] :
       {std::tuple{kLink, "http://alpha.example/", "Alpha"},
        {kLink, "", "Beta"},
        {kSection, "News", " "},
        {kLink, "ftp://daily.example/", "Daily"},
        {kSection, "News", " "},
        {kLink, "mailto:a@b.example", "Mail"}}) {
    const bool change = links.iURLCount() + 1 == changed;
    links.Append(kind, change ? title : entry_title,
                 change && target != nullptr ? target : entry_target);
  }
  return links;
}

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
      "<A  HREF=\"\">Beta</A><BR>",
      "<P>",
      "<a name=\"News\"><B>News</B></a>",
      "<P>",
      "<A  HREF=\"ftp://daily.example/\">Daily</A><BR>",
      "<P>",
      "<a name=\"News-2\"><B>News</B></a>",
      "<P>",
      "<A  HREF=\"mailto:a@b.example\">Mail</A><BR>",
      "<P>",
      "<hr width=70%><br>",
      kCredit,
      "</BODY>",
      "</HTML>",
  };
  EXPECT_EQ(Page(PageOptions{}, ExampleList()), JoinLines(expected));
}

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
      "<a href=\"#News\"><B>News</B></a><br>",
      "<a href=\"#News-2\"><B>News</B></a><br>",
      "<hr width=70%>",
      "<P>",
      "<center><table width=100%>",
      "<tr><td>",
      "<A TARGET=\"_top\" HREF=\"http://alpha.example/\">Alpha</A><BR>",
      "</td><td>",
      "<A TARGET=\"_top\" HREF=\"\">Beta</A><BR>",
      "</td></tr>",
      "</table></center><p>",
      "<i><a href=\"#top\">(Return to top)</a></i><p>",
      "<center><table width=100%><tr><td>",
      "<a name=\"News\"><B>News</B></a>",
      "</td><td></td></tr>",
      "<tr><td>",
      "<A TARGET=\"_top\" HREF=\"ftp://daily.example/\">Daily</A><BR>",
      "</td><td></td></tr>",
      "</table></center><p>",
      "<i><a href=\"#top\">(Return to top)</a></i><p>",
      "<center><table width=100%><tr><td>",
      "<a name=\"News-2\"><B>News</B></a>",
      "</td><td></td></tr>",
      "<tr><td>",
      "<A TARGET=\"_top\" HREF=\"mailto:a@b.example\">Mail</A><BR>",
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
  const Lines lines = SplitLines(Page(options, links));
  // The head and the index write "<p>" only; "<P>" opens the entries.
  return Lines(std::find(lines.begin(), lines.end(), "<P>"), lines.end() - 5);
}

// What a pattern letter stands for as the i-th entry: a link (L to
// "http://u<i>", E without an address, G to a game's address), all titled
// "t<i>"; or a section (S "S", D "S-2", T "top", F "filter", C
// "filter-count", H "https stuff", Q "S\"", R "S&quot;", B "S" and a
// right-to-left override, N nothing but an escape and a tab). The kind is
// the letter's, whatever the text.
struct PatternEntry {
  EntryKind kind;
  std::string target;
  std::string shown = target;  // a section's name as the page shows it, escaped
};

PatternEntry EntryOf(char letter, std::size_t i) {
  switch (letter) {
    case 'L':
      return {EntryKind::kLink, "http://u" + std::to_string(i)};
    case 'E':
      return {EntryKind::kLink, ""};
    case 'G':
      return {EntryKind::kLink, "steam://rungameid/" + std::to_string(i)};
    case 'D':
      return {EntryKind::kSection, "S-2"};
    case 'T':
      return {EntryKind::kSection, "top"};
    case 'F':
      return {EntryKind::kSection, "filter"};
    case 'C':
      return {EntryKind::kSection, "filter-count"};
    case 'H':
      return {EntryKind::kSection, "https stuff"};
    case 'Q':
      return {EntryKind::kSection, "S\"", "S&quot;"};
    case 'R':
      return {EntryKind::kSection, "S&quot;", "S&amp;quot;"};
    case 'B':
      return {EntryKind::kSection, "S\xE2\x80\xAE", "S"};
    case 'N':
      return {EntryKind::kSection, "\x1B\t", ""};
    default:
      return {EntryKind::kSection, "S"};
  }
}

// The texts of the lists ListOf makes, kept for the life of the tests, as a
// list holds only views of its texts.
std::deque<std::string>& PatternTexts() {
  static std::deque<std::string> texts;
  return texts;
}

LinkList ListOf(std::string_view pattern) {
  LinkList links;
  std::deque<std::string>& texts = PatternTexts();
  for (const char letter : pattern) {
    const std::size_t i = links.iURLCount() + 1;
    const PatternEntry entry = EntryOf(letter, i);
    const std::string& target = texts.emplace_back(entry.target);
    const std::string& title =
        texts.emplace_back(entry.kind == EntryKind::kLink ? "t" + std::to_string(i) : " ");
    links.Append(entry.kind, title, target);
  }
  return links;
}

std::string LinkLine(int i, const std::string& address) {
  return "<A  HREF=\"" + address + "\">t" + std::to_string(i) + "</A><BR>";
}

std::string LinkLine(int i) { return LinkLine(i, "http://u" + std::to_string(i)); }

TEST(PageTest, TableRowsHoldTwoLinksAndSectionsCloseThem) {
  const std::string open = "<center><table width=100%>", close = "</table></center>";
  const std::string reopen = "<center><table width=100%><tr><td>";
  const std::string anchor = "<a name=\"S\"><B>S</B></a>", empty_cell = "</td><td></td></tr>";
  struct Case {
    const char* pattern;
    Lines lines;
  };
  const Case cases[] = {
      {"", {"<P>", open, close}},
      {"L", {"<P>", open, "<tr><td>", LinkLine(1), close}},
      {"LL", {"<P>", open, "<tr><td>", LinkLine(1), "</td><td>", LinkLine(2), "</td></tr>", close}},
      {"LLL",
       {"<P>", open, "<tr><td>", LinkLine(1), "</td><td>", LinkLine(2), "</td></tr>", "<tr><td>",
        LinkLine(3), close}},
      {"S", {"<P>", open, close + "<p>", reopen, anchor, empty_cell, close}},
      {"LS",
       {"<P>", open, "<tr><td>", LinkLine(1), empty_cell, close + "<p>", reopen, anchor, empty_cell,
        close}},
      {"LLS",
       {"<P>", open, "<tr><td>", LinkLine(1), "</td><td>", LinkLine(2), "</td></tr>", close + "<p>",
        reopen, anchor, empty_cell, close}},
      {"SLLL",
       {"<P>", open, close + "<p>", reopen, anchor, empty_cell, "<tr><td>", LinkLine(2),
        "</td><td>", LinkLine(3), "</td></tr>", "<tr><td>", LinkLine(4), close}},
      // The kind decides, never the text: links without an address or to
      // any scheme fill cells; a folder named like an address is a section.
      {"EGE",
       {"<P>", open, "<tr><td>", LinkLine(1, ""), "</td><td>", LinkLine(2, "steam://rungameid/2"),
        "</td></tr>", "<tr><td>", LinkLine(3, ""), close}},
      {"LHL",
       {"<P>", open, "<tr><td>", LinkLine(1), empty_cell, close + "<p>", reopen,
        "<a name=\"https stuff\"><B>https stuff</B></a>", empty_cell, "<tr><td>", LinkLine(3),
        close}},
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
  EXPECT_EQ(EntryLines(options, ListOf("SL")),
            (Lines{"<P>", "<i><a href=\"#top\">(Return to top)</a></i><p>", "<P>",
                   "<a name=\"S\"><B>S</B></a>", "<P>", LinkLine(2)}));
}

// Anchors are unique in the page, in page order, in every layout: a name
// already used as an anchor, or an id of either page's own ("top",
// "filter", "filter-count"), or empty, takes the first free number; the
// index links to it; the visible text stays the name as shown.
TEST(PageTest, SectionsOfOneNameGetUniqueAnchors) {
  struct Case {
    const char* pattern;
    Lines anchors;  // of the sections, in page order
  };
  const Case cases[] = {
      {"SS", {"S", "S-2"}},
      {"SLSES", {"S", "S-2", "S-3"}},
      {"SDS", {"S", "S-2", "S-3"}},
      {"SSD", {"S", "S-2", "S-2-2"}},
      {"DSSS", {"S-2", "S", "S-3", "S-4"}},
      {"TT", {"top-2", "top-3"}},
      {"TFC", {"top-2", "filter-2", "filter-count-2"}},
      {"HH", {"https stuff", "https stuff-2"}},
      {"QR", {"S&quot;", "S&amp;quot;"}},  // distinct names stay distinct
      {"SB", {"S", "S-2"}},                // one name as shown
      {"NN", {"-2", "-3"}},
      {"HGSE", {"https stuff", "S"}},
  };
  struct Layout {
    const char* name;
    bool index, table;
  };
  const Layout layouts[] = {{"plain", false, false},
                            {"index", true, false},
                            {"table", false, true},
                            {"both", true, true}};
  for (const Case& c : cases) {
    Lines names;  // the sections' names as the page shows them
    for (std::size_t i = 0; c.pattern[i] != 0; ++i) {
      const PatternEntry entry = EntryOf(c.pattern[i], i + 1);
      if (entry.kind == EntryKind::kSection) names.push_back(entry.shown);
    }
    ASSERT_EQ(names.size(), c.anchors.size()) << c.pattern;
    Lines anchor_lines, index_lines;
    for (std::size_t k = 0; k < names.size(); ++k) {
      anchor_lines.push_back("<a name=\"" + c.anchors[k] + "\"><B>" + names[k] + "</B></a>");
      index_lines.push_back("<a href=\"#" + c.anchors[k] + "\"><B>" + names[k] + "</B></a><br>");
    }
    for (const Layout& layout : layouts) {
      PageOptions options;
      options.index = layout.index;
      options.table = layout.table;
      Lines anchors, index;
      for (const std::string& line : SplitLines(Page(options, ListOf(c.pattern)))) {
        if (line.starts_with("<a name=") && line != "<a name=\"top\">") anchors.push_back(line);
        if (line.starts_with("<a href=\"#")) index.push_back(line);
      }
      EXPECT_EQ(anchors, anchor_lines) << c.pattern << " " << layout.name;
      EXPECT_EQ(index, layout.index ? index_lines : Lines()) << c.pattern << " " << layout.name;
    }
  }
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
  auto with = [](auto setter) {
    PageOptions options;
    setter(options);
    return options;
  };
  const Case cases[] = {
      {with([](PageOptions& o) { o.title = ""; }), "<HEAD><TITLE></TITLE></HEAD>",
       "<body bgproperties=fixed >", "<h1></h1>"},
      {with([](PageOptions& o) { o.background_color = "FF0000"; }), "<HEAD></HEAD>",
       "<body bgproperties=fixed  bgcolor=\"FF0000\">", ""},
      {with([](PageOptions& o) { o.picture = "p.gif"; }), "<HEAD></HEAD>",
       "<body bgproperties=fixed background=\"p.gif\">", ""},
      // The title is the user's own HTML; the picture and the colours stand
      // in attribute values and cannot leave them.
      {with([](PageOptions& o) {
         o.title = "<b>Mine & yours</b>";
         o.link_color = "\"red\"";
       }),
       "<HEAD><TITLE><b>Mine & yours</b></TITLE></HEAD>",
       "<body bgproperties=fixed  link=\"&quot;red&quot;\">", "<h1><b>Mine & yours</b></h1>"},
      {with([](PageOptions& o) {
         o.picture = "\"><img src=x id=pwnpic>";
         o.background_color = "\"><u>";
         o.text_color = "a&b";
         o.visited_link_color = "<&lt;";
       }),
       "<HEAD></HEAD>",
       "<body bgproperties=fixed background=\"&quot;&gt;&lt;img src=x id=pwnpic&gt;\" "
       "bgcolor=\"&quot;&gt;&lt;u&gt;\" text=\"a&amp;b\" vlink=\"&lt;&amp;lt;\">",
       ""},
  };
  for (const Case& c : cases) {
    const Lines lines = SplitLines(Page(c.options, LinkList()));
    EXPECT_EQ(lines[3], c.head);
    EXPECT_EQ(lines[4], c.body);
    EXPECT_EQ(lines[5], c.heading);
  }
}

// Each row is a link and a section, and the lines they make in the index
// and among the entries: names and addresses read back exactly as held,
// "&" included, and no markup, control character or bidirectional override
// of theirs reaches the page.
TEST(PageTest, OutsideTextIsEscapedEverywhere) {
  struct Row {
    const char* title;
    const char* address;
    const char* folder;
    Lines lines;  // the index line, the link line, the anchor line
  };
  const Row rows[] = {
      {"Tom & \"Jerry\" <3>",
       "http://x/?a=1&b=\"<2>\"",
       "<script>alert(1)</script>",
       {"<a href=\"#&lt;script&gt;alert(1)&lt;/script&gt;\"><B>&lt;script&gt;alert(1)&lt;/"
        "script&gt;</B></a><br>",
        "<A  HREF=\"http://x/?a=1&amp;b=&quot;&lt;2&gt;&quot;\">Tom &amp; &quot;Jerry&quot; "
        "&lt;3&gt;</A><BR>",
        "<a name=\"&lt;script&gt;alert(1)&lt;/script&gt;\"><B>&lt;script&gt;alert(1)&lt;/"
        "script&gt;</B></a>"}},
      {"Tom &not Jerry",
       "https://ex.com/?a=1&para;=2",
       "R&D &copy team",
       {"<a href=\"#R&amp;D &amp;copy team\"><B>R&amp;D &amp;copy team</B></a><br>",
        "<A  HREF=\"https://ex.com/?a=1&amp;para;=2\">Tom &amp;not Jerry</A><BR>",
        "<a name=\"R&amp;D &amp;copy team\"><B>R&amp;D &amp;copy team</B></a>"}},
      {"red\x1B[31m \xE2\x80\xAE"
       "exe.txt",
       "http://x/\x1B\xE2\x80\xAE\t",
       "two\r\nlines\xE2\x81\xA6",
       {"<a href=\"#two lines\"><B>two lines</B></a><br>",
        "<A  HREF=\"http://x/%1B%E2%80%AE%09\">red[31m exe.txt</A><BR>",
        "<a name=\"two lines\"><B>two lines</B></a>"}},
  };
  PageOptions options;
  options.index = true;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    LinkList links;
    links.Append(EntryKind::kLink, row.title, row.address);
    links.Append(EntryKind::kSection, " ", row.folder);
    const Lines lines = SplitLines(Page(options, links));
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ((Lines{lines[12], lines[15], lines[18]}), row.lines);
  }
}

TEST(PageTest, ByteOrderMarkOnlyWhenThePageHoldsNonAscii) {
  const LinkList ascii = ExampleList();
  EXPECT_FALSE(PageNeedsByteOrderMark(PageOptions{}, ascii, "1/2/26 3:04:05"));
  PageOptions titled;
  titled.title = "Caf\xC3\xA9";
  EXPECT_TRUE(PageNeedsByteOrderMark(titled, ascii, "1/2/26 3:04:05"));
  EXPECT_TRUE(PageNeedsByteOrderMark(PageOptions{}, ascii, "13.12.2026 14:05:09 \xC3\xA9"));

  // A link's title is written, also one without an address; a section
  // entry's title is not, its target is.
  EXPECT_TRUE(PageNeedsByteOrderMark(PageOptions{}, ExampleList(1, "Caf\xC3\xA9"), ""));
  EXPECT_TRUE(PageNeedsByteOrderMark(PageOptions{}, ExampleList(2, "Caf\xC3\xA9"), ""));
  EXPECT_FALSE(PageNeedsByteOrderMark(PageOptions{}, ExampleList(3, "Caf\xC3\xA9"), ""));
  EXPECT_TRUE(PageNeedsByteOrderMark(
      PageOptions{}, ExampleList(3, "Caf\xC3\xA9", "Nouvelles \xC3\xA9t\xC3\xA9"), ""));

  // Bidirectional formatting characters are left out of titles and names and
  // percent-encoded in addresses: they need no mark.
  EXPECT_FALSE(PageNeedsByteOrderMark(PageOptions{},
                                      ExampleList(1,
                                                  "\xE2\x80\xAE"
                                                  "A\xC2\x85"),
                                      ""));
  EXPECT_FALSE(
      PageNeedsByteOrderMark(PageOptions{}, ExampleList(1, "A", "http://a/\xE2\x81\xA6"), ""));
  EXPECT_FALSE(PageNeedsByteOrderMark(PageOptions{}, ExampleList(3, " ", "\xD8\x9CNews"), ""));
}

}  // namespace
}  // namespace linkloom
