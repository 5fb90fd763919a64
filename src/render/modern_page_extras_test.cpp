// The modern page's extras: columns, the user's style sheet, icons and what
// a saved check found of the links.

#include <gtest/gtest.h>

#include "platform/sha256.h"
#include "render/modern_page.h"
#include "testing/test_support.h"
#include "walk/catalog_builder.h"

namespace linkloom {
namespace {

using testing::Between;
using testing::CatalogBuilder;
using testing::Count;

std::string Page(const Catalog& catalog, const ModernPageExtras& extras,
                 const PageOptions& options = {}) {
  std::string page;
  WriteModernPage(
      options, catalog, "now", [&](std::string_view bytes) { page.append(bytes); }, extras);
  return page;
}

std::string Policy(const std::string& page) {
  return Between(page, "<meta http-equiv=\"Content-Security-Policy\" content=\"", "\">");
}

TEST(ModernPageExtrasTest, ColumnsSetTheClassOfMain) {
  struct Case {
    PageColumns columns;
    bool table;
    const char* main;
  };
  const Case cases[] = {{PageColumns::kAuto, false, "<main>"},
                        {PageColumns::kAuto, true, "<main class=\"columns-2\">"},
                        {PageColumns::kOne, true, "<main class=\"cols-1\">"},
                        {PageColumns::kTwo, false, "<main class=\"cols-2\">"},
                        {PageColumns::kThree, false, "<main class=\"cols-3\">"},
                        {PageColumns::kFour, false, "<main class=\"cols-4\">"}};
  CatalogBuilder tree;
  tree.Link(0, "a.url", "http://a.example/");
  for (const Case& c : cases) {
    PageOptions options;
    options.table = c.table;
    ModernPageExtras extras;
    extras.columns = c.columns;
    EXPECT_EQ(Count(Page(tree.catalog(), extras, options), c.main), 1u)
        << PageColumnsName(c.columns) << (c.table ? " with a table" : "");
  }
  for (const char* name : {"auto", "1", "2", "3", "4"}) {
    ASSERT_TRUE(PageColumnsNamed(name).has_value()) << name;
    EXPECT_EQ(PageColumnsName(*PageColumnsNamed(name)), name);
  }
  EXPECT_FALSE(PageColumnsNamed("5").has_value());
  EXPECT_FALSE(PageColumnsNamed("").has_value());
}

// The user's style sheet is its own element after the page's, allowed by
// the hash of exactly what is written, and no "<" of it reaches the page.
TEST(ModernPageExtrasTest, TheUsersStyleSheetCannotLeaveItsElement) {
  struct Case {
    std::string_view css;
    const char* written;
  };
  const Case cases[] = {
      {"body{color:red}", "body{color:red}"},
      {"</style><script>alert(1)</script>", "\\3C /style>\\3C script>alert(1)\\3C /script>"},
      {"a::before{content:\"<b>\"}", "a::before{content:\"\\3C b>\"}"},
      {"a{}\r\nb{}\rc{}", "a{}\nb{}\nc{}"},
      {std::string_view("x\0y", 3), "xy"},
      {"p{content:\"\xFF\"}", "p{content:\"\xEF\xBF\xBD\"}"},
  };
  for (const Case& c : cases) {
    ModernPageExtras extras;
    extras.css = std::string(c.css);
    const std::string page = Page(CatalogBuilder().catalog(), extras);
    const std::size_t own = page.find("</style>\n");
    const std::string user = Between(page, "<style>", "</style>\n", own);
    EXPECT_EQ(user, c.written) << c.css;
    EXPECT_EQ(Count(page, "<style>"), 2u) << c.css;
    EXPECT_EQ(Count(page, "<script"), 1u) << c.css;
    EXPECT_NE(Policy(page).find("&#39;sha256-" + Sha256Base64(user) + "&#39;; script-src"),
              std::string::npos)
        << c.css;
  }
  EXPECT_EQ(Count(Page(CatalogBuilder().catalog(), {}), "<style>"), 1u);
}

// Each icon is written once, however many links share it: by the class of
// each host whose links all have it, and by its own class for the links of
// a host whose links differ; only a page that shows an icon allows data:
// images.
TEST(ModernPageExtrasTest, EachIconOnceAndImagesOnlyWithIcons) {
  CatalogBuilder tree;
  std::vector<std::size_t> links;
  // Hosts 0 and 3 red, 1 blue, 2 none, 4 red and blue and none by turns.
  for (int i = 0; i < 500; ++i) {
    links.push_back(
        tree.Link(0, "l" + std::to_string(i) + ".url",
                  "https://site" + std::to_string(i % 5) + ".example/" + std::to_string(i)));
  }
  LinkMarks marks;
  const std::string red = "data:image/png;base64,cmVk", blue = "data:image/png;base64,Ymx1ZQ==";
  for (std::size_t i = 0; i < links.size(); ++i) {
    const std::size_t host = i % 5, turn = (i / 5) % 3;
    if (host == 0 || host == 3 || (host == 4 && turn == 0)) marks.SetIcon(links[i], red);
    if (host == 1 || (host == 4 && turn == 1)) marks.SetIcon(links[i], blue);
  }
  ModernPageExtras extras;
  extras.marks = &marks;
  const std::string page = Page(tree.catalog(), extras);
  EXPECT_EQ(Count(page, red), 1u);
  EXPECT_EQ(Count(page, blue), 1u);
  EXPECT_EQ(Count(page, ".h0,.h3,.i0{--i:url(\"" + red + "\");--l:\"\"}"), 1u) << page;
  EXPECT_EQ(Count(page, ".h1,.i1{--i:url(\"" + blue + "\");--l:\"\"}"), 1u);
  for (const char* host : {"h0", "h1", "h2", "h3"}) {
    EXPECT_EQ(Count(page, "<li class=" + std::string(host) + ">"), 100u) << host;
  }
  EXPECT_EQ(Count(page, "<li class=\"h4 i0\">"), 34u);
  EXPECT_EQ(Count(page, "<li class=\"h4 i1\">"), 33u);
  EXPECT_EQ(Count(page, "<li class=h4>"), 33u);  // no icon: the host's letter
  // The icons' rules come after the hosts', whose letters they take away.
  EXPECT_LT(page.find(".h4{--h:"), page.find(".h0,.h3,.i0{"));
  EXPECT_NE(Policy(page).find("; img-src data:;"), std::string::npos) << Policy(page);

  LinkMarks unused;  // icons of no link on the page
  unused.SetIcon(9999, red);
  extras.marks = &unused;
  const std::string without = Page(tree.catalog(), extras);
  EXPECT_EQ(Count(without, "img-src"), 0u);
  EXPECT_EQ(Count(without, red), 0u);
}

// Dead links are struck through with their verdict on hover and a mark a
// screen reader reads; moved ones show where they went, as a link unless it
// names a script; a choice of health comes with any health.
// An icon that is no plain data address cannot end its CSS string or the
// style: what a CSS string must escape is escaped.
TEST(ModernPageExtrasTest, AnIconsTextIsEscapedWhereItMustBe) {
  CatalogBuilder tree;
  const std::size_t link = tree.Link(0, "a.url", "https://a.example/");
  LinkMarks marks;
  marks.SetIcon(link, "data:image/png;base64,\"}</style><b>\x01");
  ModernPageExtras extras;
  extras.marks = &marks;
  const std::string page = Page(tree.catalog(), extras);
  EXPECT_EQ(Count(page, "</style>"), 1u);
  EXPECT_EQ(Count(page, "<b>"), 0u);
  EXPECT_NE(page.find("--i:url(\"data:image/png;base64,\\22 }\\3c /style\\3e \\3c b\\3e \\1 \")"),
            std::string::npos);
}

TEST(ModernPageExtrasTest, DeadAndMovedLinks) {
  CatalogBuilder tree;
  const std::size_t dead = tree.Link(0, "Gone.url", "http://gone.example/");
  const std::size_t moved = tree.Link(0, "Moved.url", "http://old.example/");
  const std::size_t hostile = tree.Link(0, "Hostile.url", "http://h.example/");
  tree.Link(0, "Well.url", "http://well.example/");
  LinkMarks marks;
  marks.SetHealth(dead, {LinkHealth::State::kDead, "404 Not Found", "2026-12-01", ""});
  marks.SetHealth(moved,
                  {LinkHealth::State::kMoved, "301 <Moved>", "", "https://new.example/?a&b"});
  marks.SetHealth(hostile, {LinkHealth::State::kMoved, "", "", "javascript:alert(1)\"><x>"});
  ModernPageExtras extras;
  extras.marks = &marks;
  const std::string page = Page(tree.catalog(), extras);
  EXPECT_NE(page.find("<li class=\"h0 d\"><a href=\"http://gone.example/\" title=\"404 Not Found, "
                      "checked 2026-12-01\"><s>Gone</s> <span class=\"badge\">dead</span></a>\n"),
            std::string::npos)
      << page;
  EXPECT_NE(
      page.find("<li class=\"h1 m\"><a href=\"http://old.example/\" title=\"301 &lt;Moved&gt;\">"
                "Moved</a><span class=\"moved\">moved to <a href=\"https://new.example/?a&amp;b\">"
                "https://new.example/?a&amp;b</a></span>\n"),
      std::string::npos)
      << page;
  EXPECT_NE(page.find("<li class=\"h2 m\"><a href=\"http://h.example/\">Hostile</a><span "
                      "class=\"moved\">moved to javascript:alert(1)&quot;&gt;&lt;x&gt;</span>\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<li class=h3><a href=\"http://well.example/\">Well</a>\n"),
            std::string::npos);
  EXPECT_EQ(Count(page, "<select aria-label=\"Show links\">"), 1u);
  EXPECT_EQ(Count(Page(tree.catalog(), {}), "<select"), 0u);
}

// A long run of links is written as lists of kLinksPerList, which the
// browser lays out only near the screen; the links stay in page order.
TEST(ModernPageExtrasTest, LongRunsOfLinksAreSplitIntoLists) {
  for (const std::size_t count : {59u, 60u, 61u, 150u}) {
    CatalogBuilder tree;
    for (std::size_t i = 0; i < count; ++i) {
      tree.Link(0, "l" + std::to_string(1000 + i) + ".url", "http://x.example/");
    }
    const std::string page = Page(tree.catalog(), {});
    EXPECT_EQ(Count(page, "<ul class=\"links\">"), (count + 59) / 60) << count;
    EXPECT_EQ(Count(page, "</ul>"), (count + 59) / 60) << count;
    EXPECT_EQ(Count(page, "<li class=h0>"), count);
    const std::string first = Between(page, "<ul class=\"links\">\n", "</ul>");
    EXPECT_EQ(Count(first, "<li"), std::min<std::size_t>(count, 60)) << count;
  }
}

}  // namespace
}  // namespace linkloom
